// The bound on nesting that recursion in PL/SQL and SQL meets: the stack of the running thread.
// Calls nest as deep as the stack allows, and fail with Oracle's ORA-06500 while enough is left
// to unwind, rather than crash.
#pragma once

// Throws TEngineError ORA-06500 when less than a safe margin of the calling thread's stack is left.
void CheckStackRoom();
