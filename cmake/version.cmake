# The programs' version, the one place it is written: the native build and
# the browser build both take it from here, and every program's --version,
# the replays it records and the packages say it.
set(WOBBLIX_VERSION 3.1.0)
