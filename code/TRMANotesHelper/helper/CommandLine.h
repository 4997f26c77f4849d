// Splits a command line (or a shortcut's arguments) into arguments: white space separates them,
// double quotes group text with white space and are never part of an argument, and a quoted part
// joins the text around it ("a\"b c\"d" is the one argument "ab cd"). An empty pair of quotes
// followed by white space gives an empty argument.
#pragma once

#include <string>
#include <vector>

std::vector<std::u16string> splitCommandLine(std::u16string_view text);
