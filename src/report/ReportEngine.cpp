// The banded report engine.
