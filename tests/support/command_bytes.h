// Button commands in the tests: a slot command made of its three bytes,
// eight command bytes made of a list, and the bytes as hex text
// ("30 06 00 01 02 83 00 00") for readable failures.
#pragma once

#include <initializer_list>
#include <string>

#include "nav/button_command.h"

namespace brambling::test {

SlotCommand Command(int category, int parameter1, int parameter2);
NavCommand Bytes(std::initializer_list<int> values);
std::string Hex(const NavCommand& command);

}  // namespace brambling::test
