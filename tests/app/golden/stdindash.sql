-- input: -
prompt read from standard input
