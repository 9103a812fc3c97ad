#pragma once
// The option boxes of the running commands: which box class and which two
// dialog templates (the single-line strip and the floating box) a command
// gets, and the makers of the box classes. A box class is built once its
// maker is registered; a command whose box class has no maker runs without
// its box, and the command roads count it as blocked.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class CCommandOptionDialog;

// One row of the box table.
struct OptionBoxTemplate {
  const char* boxClass;
  std::uint16_t singleLineTemplate;
  std::uint16_t floatingTemplate;
};

// The box table's row for the command (user ranges folded), or null.
const OptionBoxTemplate* FindOptionBoxTemplate(std::uint16_t id);
// The start's box table names a box for the id (user ranges folded).
bool IsOptionBoxCommand(std::uint16_t id);
// And that box class is registered.
bool IsOptionBoxBuilt(std::uint16_t id);

using OptionBoxMaker = std::function<std::unique_ptr<CCommandOptionDialog>()>;
// Registers (or replaces) the maker of a box class.
void RegisterOptionBoxClass(std::string_view boxClass, OptionBoxMaker maker);
void UnregisterOptionBoxClass(std::string_view boxClass);
// A new box of the class the table names for the id; null when the table
// names none, no maker is registered or the maker gives none.
std::unique_ptr<CCommandOptionDialog> MakeOptionBox(std::uint16_t id);

// Registers a maker for the scope's life.
class OptionBoxClassRegistration {
 public:
  OptionBoxClassRegistration(std::string_view boxClass, OptionBoxMaker maker) : boxClass_(boxClass) {
    RegisterOptionBoxClass(boxClass_, std::move(maker));
  }
  ~OptionBoxClassRegistration() { UnregisterOptionBoxClass(boxClass_); }
  OptionBoxClassRegistration(const OptionBoxClassRegistration&) = delete;
  OptionBoxClassRegistration& operator=(const OptionBoxClassRegistration&) = delete;

 private:
  std::string boxClass_;
};
