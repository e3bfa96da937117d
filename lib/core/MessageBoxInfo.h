#pragma once

#include <string>

// Payload of message 16: a box for the user with a title and a text.
struct MessageBoxInfo {
  std::string title;
  std::string text;
};
