-- input: -
-- client driver: skip, with the script on standard input a server password needs a terminal
prompt read from standard input
