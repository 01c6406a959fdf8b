// Data service: connections, pool, in-memory tables and packets.
