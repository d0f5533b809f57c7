// The stack a thread that runs statements asks for: the embedded engine lets PL/SQL recursion
// nest as deep as the stack allows, some ten thousand levels here (the usual 8 MiB holds about
// 1,500), and fails with ORA-06500 past it. The memory is only reserved until it is used.
#pragma once

#include <cstddef>

constexpr std::size_t StatementThreadStackSize = std::size_t(64) << 20;
