// The document's names for its text pool and material table. The tables do
// the work; the document marks itself modified when they changed.

#include "document/halvdoc.h"

#include "core/measure.h"
#include "document/undostore.h"

#include <algorithm>

namespace {

// Modified-flag rule of the table operations: 1 means changed.
int Changed(CHALVDoc& doc, int result) {
  // The result is handed back unchanged, so a caller can still tell 1 from the other codes; those
  // leave the modified flag as it was.
  if (result == 1) doc.SetModifiedFlag();
  return result;
}

}  // namespace

// ---- Text pool ----------------------------------------------------------------------

std::int32_t CHALVDoc::AddString(std::string_view text) {
  const std::int32_t id = m_textPool.AddString(text);
  // AddString returns an id, not a change code, so it is tested against 0 here. Through Changed,
  // only id 1 would mark the document; id 5 would pass as no change.
  if (id != 0) SetModifiedFlag();
  return id;
}

int CHALVDoc::PutString(std::string_view text, std::int32_t id) { return m_textPool.PutString(text, id); }

void CHALVDoc::FindFreeStringId(std::int32_t& id) { m_textPool.FindFreeStringId(id); }

int CHALVDoc::GetStringChars(char* buffer, std::int32_t id, int maxLength) const {
  return m_textPool.GetStringChars(buffer, id, maxLength);
}

int CHALVDoc::GetStringCString(std::string& s, std::int32_t id) const { return m_textPool.GetStringCString(s, id); }

// Takes an offset into the pool where GetStringChars takes a string id. Both are std::int32_t, so
// the compiler does not catch one passed for the other.
int CHALVDoc::ReadPoolString(std::int32_t offset, char* buffer, int maxLength) const {
  return m_textPool.ReadPoolString(offset, buffer, maxLength);
}

int CHALVDoc::ReadPoolStringToCString(std::int32_t offset, std::string& s) const {
  return m_textPool.ReadPoolStringToCString(offset, s);
}

int CHALVDoc::WritePoolString(std::int32_t offset, std::string_view text) {
  return m_textPool.WritePoolString(offset, text);
}

int CHALVDoc::DeleteString(std::int32_t id) { return Changed(*this, m_textPool.DeleteString(id)); }

// Works in two steps: the entity gives its string id, then the pool gives that string's
// characters. The pool's result code is returned as it is, here and in the CString form below.
int CHALVDoc::GetEntityText(std::int32_t entity, char* buffer) const {
  return m_textPool.GetStringChars(buffer, GetEntityStringId(entity), 0);
}

int CHALVDoc::GetEntityTextCString(std::int32_t entity, std::string& s) const {
  return m_textPool.GetStringCString(s, GetEntityStringId(entity));
}

// ---- Materials ------------------------------------------------------------------------

int CHALVDoc::AddMaterial(MaterialRecord record) { return Changed(*this, m_materials.AddMaterial(record)); }

int CHALVDoc::IsNewMaterial(const MaterialRecord& record) const { return m_materials.IsNewMaterial(record); }

std::uint16_t CHALVDoc::FindMaterial(std::string_view name) const { return m_materials.FindMaterial(name); }

void CHALVDoc::GetMaterial(std::uint16_t index, MaterialRecord& out) const { m_materials.GetMaterial(index, out); }

int CHALVDoc::SetMaterial(std::uint16_t index, MaterialRecord record) {
  return Changed(*this, m_materials.SetMaterial(index, record));
}

// Runs as the callback of DeleteMaterial, which is where the modified flag is dealt with. The walk
// ends at the smaller of the entity count and the store's capacity, so no record beyond either is
// touched.
void CHALVDoc::RebindMaterials(std::uint16_t deleted, std::uint16_t general) {
  // Written directly: the rebinding must happen even while a store failure
  // refuses growing operations, or entities would name the wrong material.
  m_entities.ForEach(0, std::min(m_nEntityCount, m_entities.Capacity()), [&](EntityRecord& r, std::int32_t) {
    // Each visited record's index goes through ReboundIndex, not just those naming the deleted
    // material; which indices change is decided there, in the table's own code.
    r.material = MaterialTable::ReboundIndex(r.material, deleted, general);
    return true;
  });
}

int CHALVDoc::DeleteMaterial(std::uint16_t index) {
  // The table supplies both indices to the callback, so the entities are rebound as part of the
  // deletion and not by a separate call that could be forgotten. The document counts as modified
  // only when the table returns 1.
  return Changed(*this, m_materials.DeleteMaterial(
                            index, [this](std::uint16_t d, std::uint16_t g) { RebindMaterials(d, g); }));
}

void CHALVDoc::RemoveDuplicateMaterials() {
  // The table hands over one remap for the whole clean-up, and a single walk over the entities
  // applies it to each material index. Entities must follow the remap, or they would go on using
  // indices from before the removal.
  const int removed = m_materials.RemoveDuplicateMaterials([this](const MaterialTable::Remap& remap) {
    m_entities.ForEach(0, std::min(m_nEntityCount, m_entities.Capacity()), [&](EntityRecord& r, std::int32_t) {
      r.material = remap.Apply(r.material);
      return true;
    });
  });
  // The result is a number of removed materials, so Changed does not fit: with three removed it
  // would see 3, not 1, and leave the document unmarked.
  if (removed > 0) SetModifiedFlag();
}

void CHALVDoc::GetMaterialName(std::uint16_t index, char* buffer) const { m_materials.GetMaterialName(index, buffer); }

int CHALVDoc::SetMaterialName(std::uint16_t index, std::string_view name) {
  return Changed(*this, m_materials.SetMaterialName(index, name));
}

std::int32_t CHALVDoc::GetMaterialColor(std::uint16_t index) const { return m_materials.GetMaterialColor(index); }

int CHALVDoc::SetMaterialColor(std::uint16_t index, std::int32_t color) {
  return Changed(*this, m_materials.SetMaterialColor(index, color));
}

std::uint8_t CHALVDoc::GetMaterialLibraryFlag(std::uint16_t index) const {
  return m_materials.GetMaterialLibraryFlag(index);
}

// Makes the getter and setter of one byte-sized property. Name is pasted into both the document's
// and the table's method names, so the two classes must spell it alike. The setter marks the
// document only on result 1; the getter never does.
#define HALV_MATERIAL_PROPERTY(Name)                                                  \
  std::uint8_t CHALVDoc::GetMaterial##Name(std::uint16_t index) const {               \
    return m_materials.GetMaterial##Name(index);                                      \
  }                                                                                   \
  int CHALVDoc::SetMaterial##Name(std::uint16_t index, std::uint8_t value) {          \
    return Changed(*this, m_materials.SetMaterial##Name(index, value));               \
  }

// Each use defines two members: this one gives GetMaterialAmbient and SetMaterialAmbient. A new
// property needs its line here, the matching pair in the table and the declarations in the
// document class.
HALV_MATERIAL_PROPERTY(Ambient)
HALV_MATERIAL_PROPERTY(Diffuse)
HALV_MATERIAL_PROPERTY(Contrast)
HALV_MATERIAL_PROPERTY(Specular)
HALV_MATERIAL_PROPERTY(TextureScale)
HALV_MATERIAL_PROPERTY(TextureType)
HALV_MATERIAL_PROPERTY(Byte9)
HALV_MATERIAL_PROPERTY(Byte10)

#undef HALV_MATERIAL_PROPERTY

int CHALVDoc::FillMaterialCombo(platform::ListBoxSink& combo) const {
  // Stays -1 when the current material's index is not below the material count, or when no entry
  // matches.
  int selected = -1;
  const std::string current = m_materials.GetMaterialName(m_wMaterial);
  for (std::uint16_t i = 0; i < m_materials.GetCount(); ++i) {
    const std::string name = m_materials.GetMaterialName(i);
    const int index = combo.AddString(name);
    // Matches by name and keeps the first hit: if materials 2 and 5 share a name and 5 is current,
    // the entry added for 2 is chosen. The range test stops an out-of-range current index from
    // matching by whatever name the table gives for it. The value kept is the position the combo
    // returned, not i.
    if (selected < 0 && m_wMaterial < m_materials.GetCount() && name == current) selected = index;
  }
  return selected;
}

// ---- Measurements ---------------------------------------------------------------------

double CHALVDoc::GetEntityLength(EntityRecord entity) const { return ::GetEntityLength(*this, entity); }

// The leading :: is needed here and in the calls below. Inside a member the plain name finds the
// member itself, which takes no document argument, so the call would not compile.
void CHALVDoc::GetArcMeasures(EntityRecord entity, double& radius, double& start, double& sweep,
                              double& arcLength) const {
  ::GetArcMeasures(*this, entity, radius, start, sweep, arcLength);
}

void CHALVDoc::GetEllipseMeasures(EntityRecord entity, double& firstSemiAxis, double& secondSemiAxis,
                                  double& start, double& sweep, double& perimeter) const {
  ::GetEllipseMeasures(*this, entity, firstSemiAxis, secondSemiAxis, start, sweep, perimeter);
}

void CHALVDoc::GetEntitySizeParams(EntityRecord entity, double& a, double& b, double& c) const {
  ::GetEntitySizeParams(*this, entity, a, b, c);
}

int CHALVDoc::GetSelectionSmoothState() const { return ::GetSelectionSmoothState(*this); }

// ---- Undo and redo ----------------------------------------------------------------------

int CHALVDoc::SaveUndoForCommand(std::uint16_t command, const PointRecord* points, std::int32_t count) {
  // The undo members only pass this document to the free functions of the same name; none of them
  // sets the modified flag itself.
  return ::SaveUndoForCommand(*this, command, points, count);
}

void CHALVDoc::FinishUndoStep() { ::FinishUndoStep(*this); }

int CHALVDoc::Undo(bool keepRedo) { return ::Undo(*this, keepRedo); }

int CHALVDoc::Redo() { return ::Redo(*this); }

void CHALVDoc::ClearUndoHistory() { ::ClearUndoHistory(*this); }
