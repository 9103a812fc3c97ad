#pragma once
// The drawing object's side in the program for its members of one group:
// the helper objects a client makes, the drawing's entities read and
// written by index, selection by entity and the drawing's view windows.
//
//   EntityHeader        one entity's header fields as a client sees them
//   EntityField         the header fields an entity object writes through
//   EntityWrite         how a write to the drawing went
//   DocumentEntities    what the members need of the program

#include <cstddef>
#include <cstdint>
#include <string>

namespace automation {

// The fields of an entity record a client reads (the record's floats
// widened to doubles, its bytes to shorts).
struct EntityHeader {
  std::int32_t color = 0;
  double lineThickness = 0.0;
  double lineScale = 0.0;
  std::int32_t firstPoint = 0;
  std::int32_t stringId = 0;
  std::int16_t group = 0;
  std::int16_t solid = 0;
  std::int16_t material = 0;
  std::int16_t entityType = 0;
  std::int16_t pointCount = 0;
  std::int16_t layer = 0;
  std::int16_t mark = 0;
  std::int16_t smooth = 0;
  std::int16_t lineType = 0;
};

enum class EntityField { kMark, kSmooth, kColor, kLayer, kLineThickness, kLineScale, kLineType, kMaterial };

enum class EntityWrite {
  kDone,
  kNoEntity,  // the index names no entity of the drawing
  kBadValue,  // the drawing does not hold such a value in that field
  kNoText,    // the entity carries no text (nothing happened)
};

// The longest text an entity holds, in drawing bytes (its font part
// included): what one read of an entity gives.
inline constexpr std::size_t kMaxEntityTextBytes = 259;
// The character before a text's font part.
inline constexpr char kFontSuffixMarker = '\x14';

enum class ViewCommand { kMinimize, kMaximize, kRestore };

class DocumentEntities {
 public:
  virtual ~DocumentEntities() = default;

  // ---- Entities by index (0 to the entity count - 1) -------------------------
  // The header of the entity; false when the index names none.
  virtual bool ReadHeader(std::int32_t index, EntityHeader& header) = 0;
  // Its whole text in drawing bytes, at most kMaxEntityTextBytes; "" for
  // an entity without one.
  virtual std::string ReadText(std::int32_t index) = 0;
  // Defining point n of the entity in client coordinates (drawing units
  // from the drawing's origin); false when n is not one of its points.
  virtual bool ReadPoint(std::int32_t index, int n, double xyz[3]) = 0;
  // Overwrites defining point n (w becomes 0, the flag byte stays); the
  // entity is not drawn again.
  virtual EntityWrite WritePoint(std::int32_t index, int n, const double xyz[3]) = 0;
  // Writes one header field into the entity (not drawn again). Shorts and
  // longs come as their whole values.
  virtual EntityWrite WriteField(std::int32_t index, EntityField field, double value) = 0;
  // The entity's text becomes `stored` (drawing bytes, font part
  // included), a text's box fitted to it, the entity drawn again; its new
  // string id in `stringId`.
  virtual EntityWrite WriteText(std::int32_t index, const std::string& stored, std::int32_t& stringId) = 0;

  // ---- The automation result word and the client's entity number ---------------
  // Clears ReturnValue and the result word.
  virtual void ClearResult() = 0;
  // The result word.
  virtual std::int16_t ResultWord() = 0;
  // Entity (number): kept for clients only.
  virtual void SetCurrentEntityNumber(std::int32_t number) = 0;

  // ---- Selection ---------------------------------------------------------------
  // The index of the (n+1)-th selected entity, grid rows skipped; -1.
  virtual std::int32_t SelectedAt(std::int32_t n) = 0;
  // index < 0: everything deselected. Otherwise the entity (a grid row's
  // header) with what belongs to it joins the selection (add, with
  // something selected) or becomes it, its first point the one handle.
  virtual void SelectEntity(std::int32_t index, bool add) = 0;
  // The last entity becomes the selection (nothing without entities).
  virtual void SelectLastEntity() = 0;

  // ---- View windows by the number that ends their titles ---------------------------
  virtual std::int16_t ViewCount() = 0;
  virtual std::int16_t ActiveViewNumber() = 0;
  virtual void ActivateView(std::int16_t number) = 0;
  virtual void CloseView(std::int16_t number) = 0;
  virtual void CommandView(std::int16_t number, ViewCommand command) = 0;
};

}  // namespace automation
