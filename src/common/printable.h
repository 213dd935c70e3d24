#pragma once
#include <cstddef>
#include <string>

// The text with every byte that is not a printable ASCII character (control bytes, DEL and bytes
// from 0x80 up) written as \xNN, so that a message stays one line of plain characters.
std::string printable(const std::string& text);

// A token of an input for a message: its first max_length bytes, escaped as printable() does,
// followed by "..." when the token was longer.
std::string printable_token(const std::string& token, std::size_t max_length = 40);
