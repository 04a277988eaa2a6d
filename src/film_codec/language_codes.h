// A stream's language tag as the information files name it: ISO 639-2
// (bibliographic or terminology form, as containers tag it) to the two
// lower-case letters of ISO 639-1. "und", "mul", "zxx", codes without a
// two-letter form and anything unknown give "".
#pragma once

#include <string>

namespace brambling::film_codec {

std::string TwoLetterLanguage(const std::string& tag);

}  // namespace brambling::film_codec
