// UTF-8 code points to bytes and back.
#pragma once
#include <cstdint>
#include <string>

// The code point at text[index] and its byte count (no validation; bytes past length count as 0).
uint32_t DecodeUtf8(const char* text, int length, int index, int& bytes);
// The UTF-8 bytes of a code point (the caller has checked it is one).
std::string EncodeUtf8(uint32_t code);
