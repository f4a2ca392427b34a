// MXTextFormat: fills a localized text's number slots. The formats come from the text tables, which are
// files: they are never handed to printf. Only integer conversions (%d, %i, %ld, %u) take the next number
// and "%%" gives "%"; any other conversion is copied as it stands and takes nothing, so a wrong table can
// garble a text but never read past the numbers given.
#pragma once

#include <initializer_list>
#include <string>

std::string formatNumbers(const char* format, std::initializer_list<long> numbers);
// As formatNumbers, and each "%s" takes the next text (copied as it is, never read as a format).
std::string formatNumbersAndTexts(const char* format, std::initializer_list<long> numbers,
                                  std::initializer_list<std::string> texts);
