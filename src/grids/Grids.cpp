// Column sets and grids.
