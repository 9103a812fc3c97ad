#pragma once
// Change Content (3127): the content of the first selected text is edited
// in the Text Content Edit box. The font part after the separator (control
// character 20) is kept; a content without one gets the current font's.

#include <cstdint>
#include <string>
#include <string_view>

class CHALVDoc;

// Change Content; a hatch's pattern change saves its undo step under it too.
inline constexpr std::uint16_t kCmdChangeContent = 3127;

// Asks the user for a text's content; the program's box, or a test's.
class TextContentPrompter {
 public:
  virtual ~TextContentPrompter() = default;
  // Shows content for editing; true when it ended with OK, the edited
  // content then in `content`.
  virtual bool AskTextContent(std::string& content) = 0;
};

// The program's Text Content Edit box (modal over the main frame).
TextContentPrompter& ProgramTextContentPrompter();

// Gives the entity a new string and frees the one it replaced. The new
// string is stored first: when the pool refuses it the entity keeps its
// text and false is returned.
bool ReplaceEntityString(CHALVDoc& doc, std::int32_t entity, std::string_view text);

// The width of a text's content at its height in its font, as the text
// engine lays it out (drawing units); 0 for an empty content or when its
// font does not open.
double TextContentWidth(CHALVDoc& doc, std::int32_t entity);
// Moves a text's base line end (points 1 and 3) so that the base line is
// `length` long, its direction kept, and its extents follow; false (nothing
// changed) for a length that is no positive number or a text without one.
bool SetTextBaseLength(CHALVDoc& doc, std::int32_t entity, double length);

// Whether the entity type carries a content that Change Content edits:
// texts (3-D and 2-D), attributes and arc texts.
bool HasEditableContent(unsigned entityType);

// The handler's work: with the frame's modal switch raised the prompter
// asks for the content; on OK the text is replaced under one undo step and
// a text's base line is fitted to its new width. true when the text was
// changed. A selection whose first entity carries no content is refused
// with a beep.
bool ChangeTextContent(CHALVDoc& doc, TextContentPrompter& prompter);
// The command's handler: the same with the program's box.
void OnChangeTextContent(CHALVDoc& doc);
