#pragma once
// The undo and redo stores: copies of whole entities (record, points, text)
// kept in the document's UndoTables() and RedoTables(), the four mark bytes
// that tie drawing entities to the steps of the history, and the operations
// that open a step, undo it and redo it.
//
// Marks on a drawing entity: undoMark 1 = changed by the most recent step,
// n > 1 = n steps ago, 0 = made by the running command, -1 = not in the
// history; redoMark 1 = re-added by the most recent undo. On a store copy the
// mark of its own store is its age in steps (1 = the most recent).
//
// The stores never refuse or freeze the drawing: a copy that cannot be made
// fails only the step being saved. Their tables grow without touching the
// document's store status word, so a full undo store leaves every drawing
// append working.

#include <cstdint>
#include <functional>

#include "document/halvdoc.h"
#include "core/records.h"
#include "document/extents.h"

// ---- Copies in the stores ------------------------------------------------------
// Appends a copy of the record; when its string id is not 0 the text goes to
// the store's strings and the copy takes the new id (0 when it could not be
// stored; the copy is kept). 1, or 0 when the record table cannot grow.
int AppendUndoRecord(CHALVDoc& doc, EntityRecord record, const char* text);
int AppendRedoRecord(CHALVDoc& doc, EntityRecord record, const char* text);
// Copies the stored copy out (zeros for an index outside the store).
void GetUndoRecord(CHALVDoc& doc, std::int32_t copy, EntityRecord& out);
void GetRedoRecord(CHALVDoc& doc, std::int32_t copy, EntityRecord& out);
// Appends the points unchanged (w and flag kept): 1, or 0 when the table
// cannot grow (the point count is then as before).
int AppendUndoPoints(CHALVDoc& doc, const PointRecord* points, std::int32_t count);
int AppendRedoPoints(CHALVDoc& doc, const PointRecord* points, std::int32_t count);
// The new string id, or 0 when the text could not be stored.
std::int32_t AddUndoString(CHALVDoc& doc, const char* text);
std::int32_t AddRedoString(CHALVDoc& doc, const char* text);
// 1 with the text copied and NUL-terminated (buffer of 256 bytes); 0 when the
// id has no string.
int GetUndoString(CHALVDoc& doc, char* buffer, std::int32_t id);
int GetRedoString(CHALVDoc& doc, char* buffer, std::int32_t id);
// Frees every string id and empties the pool.
void ClearUndoStrings(CHALVDoc& doc);
void ClearRedoStrings(CHALVDoc& doc);

// ---- Marks -----------------------------------------------------------------------
int GetUndoMark(CHALVDoc& doc, std::int32_t entity);
void SetUndoMark(CHALVDoc& doc, std::int32_t entity, int value);
int GetPrevUndoMark(CHALVDoc& doc, std::int32_t entity);
void SetPrevUndoMark(CHALVDoc& doc, std::int32_t entity, int value);
int GetRedoMark(CHALVDoc& doc, std::int32_t entity);
void SetRedoMark(CHALVDoc& doc, std::int32_t entity, int value);
int GetPrevRedoMark(CHALVDoc& doc, std::int32_t entity);
int GetUndoRecordMark(CHALVDoc& doc, std::int32_t copy);
void SetUndoRecordMark(CHALVDoc& doc, std::int32_t copy, int value);
int GetRedoRecordMark(CHALVDoc& doc, std::int32_t copy);
void SetRedoRecordMark(CHALVDoc& doc, std::int32_t copy, int value);

// ---- Copying one entity -------------------------------------------------------------
// Copies the entity with its points, extents points and text into the undo
// store: undo mark 1, previous undo mark the entity's. 1, or 0 when it could
// not be copied (the store then as before).
int SaveEntityToUndo(CHALVDoc& doc, std::int32_t entity);
// The same copy as the one the moving commands and the redo make.
int SaveEntityToUndoStore(CHALVDoc& doc, std::int32_t entity);
// The copy into the redo store: redo mark 1, previous redo mark the entity's.
int SaveEntityToRedoStore(CHALVDoc& doc, std::int32_t entity);

// ---- Trimming and replaying -----------------------------------------------------------
// Removes the trailing copies that carry the mark, with their points and
// strings (their string ids become free again).
void TrimUndoStore(CHALVDoc& doc, int mark);
void TrimRedoStore(CHALVDoc& doc, int mark);
// Re-adds the copies of mark 1 to the drawing and trims them away; 1, or 0
// when one could not be re-added (those re-added so far stay, the store is
// not trimmed).
int ReplayUndoStore(CHALVDoc& doc);
int ReplayRedoStore(CHALVDoc& doc);

// ---- Steps -------------------------------------------------------------------------------
// Finds the entity a rule picks at an entered point with the filter bits;
// nearestPlane is the fallback of the plane subtraction. -1 when none.
struct UndoPicker {
  std::function<std::int32_t(const PointRecord& at, std::uint16_t filter)> pick;
  std::function<std::int32_t(const PointRecord& at)> nearestPlane;
  // The entity the selection hit test kept for the command that follows.
  std::function<std::int32_t()> hitTested;
};

// Opens and closes the undo step of a command: copies what the command's
// rule says it will change, ages the rest and empties the redo store. 1 when
// the step was saved; 0 when the command has no rule, a condition failed or
// a copy failed. Picks are made in the active drawing view.
int SaveUndoForCommand(CHALVDoc& doc, std::uint16_t command, const PointRecord* points, std::int32_t count);
// The same with the picks made by picker.
int SaveUndoForCommand(CHALVDoc& doc, std::uint16_t command, const PointRecord* points, std::int32_t count,
                       const UndoPicker& picker);
// What the save of a step came to: saved; nothing saved because the
// command has no rule or a condition or pick failed; or a copy failed
// (memory, a full store), the step taken back whole.
enum class UndoSaveOutcome { kSaved, kNotSaved, kCopyFailed };
// SaveUndoForCommand telling a failed copy from a step with nothing to save.
UndoSaveOutcome SaveUndoStep(CHALVDoc& doc, std::uint16_t command, const PointRecord* points, std::int32_t count);
UndoSaveOutcome SaveUndoStep(CHALVDoc& doc, std::uint16_t command, const PointRecord* points, std::int32_t count,
                             const UndoPicker& picker);
// The step of changes a caller makes itself to the entities `chosen`
// picks (the Layer page's layer commands): they are copied, the rest aged,
// the redo store emptied; FinishUndoStep closes it.
// Chooses an entity by its record and index.
using UndoChooser = std::function<bool(const EntityRecord& record, std::int32_t entity)>;
UndoSaveOutcome SaveUndoStepWhere(CHALVDoc& doc, const UndoChooser& chosen);
// A step of record changes made in the same walk that saves it: every
// entity the change takes is copied into the undo store and then changed
// in place, and becomes the step's (undo mark 1); the rest age and the redo
// store is emptied. An entity whose copy fails is left unchanged and
// counted. The caller makes sure the change takes some entity: the walk
// is the step (a walk that took none leaves an empty one). The change may
// read the drawing but must not write it (its record is the one to change).
class RecordStepChange {
 public:
  virtual ~RecordStepChange() = default;
  virtual bool Takes(const EntityRecord& record, std::int32_t entity) = 0;
  virtual void Change(EntityRecord& record, std::int32_t entity) = 0;
};
struct RecordStepOutcome {
  std::int32_t changed = 0;
  std::int32_t failed = 0;
  // The stored extents of the changed entities (grid headers have none),
  // read from their copies.
  Extents changedBox;
};
RecordStepOutcome ChangeRecordsInUndoStep(CHALVDoc& doc, RecordStepChange& change);
// After an immediate command whose step was saved: the new entities (undo
// mark 0) join the most recent step and undo becomes available.
void FinishUndoStep(CHALVDoc& doc);
// The pass FinishUndoStep makes, without making undo available: every
// entity of undo mark 0 gets 1.
void JoinNewEntitiesToStep(CHALVDoc& doc);

// The step of a drawing command that made the entities from entitiesBefore
// on: the older entities' marks age by one (those saved with the drawing,
// -1, stay), with ageCopies the undo store's copies age too, the new
// entities become the most recent step (mark 1), undo becomes available and
// the redo store is emptied.
void FinishDrawingStep(CHALVDoc& doc, std::int32_t entitiesBefore, bool ageCopies);

// One command's undo step held for a scope: opens it with
// SaveUndoForCommand on construction and, when it was saved, finishes it with
// FinishUndoStep when the scope ends, after an early return or a throw as
// well. A step that was not saved (Saved() 0) is never finished: nothing was
// opened. Movable (the step goes with the object), not copyable.
class UndoStepScope {
 public:
  UndoStepScope(CHALVDoc& doc, std::uint16_t command, const PointRecord* points, std::int32_t count);
  UndoStepScope(CHALVDoc& doc, std::uint16_t command, const PointRecord* points, std::int32_t count,
                const UndoPicker& picker);
  ~UndoStepScope() { Finish(); }
  UndoStepScope(UndoStepScope&& other) noexcept;
  // Finishes this object's open step first, then takes the other's.
  UndoStepScope& operator=(UndoStepScope&& other) noexcept;
  UndoStepScope(const UndoStepScope&) = delete;
  UndoStepScope& operator=(const UndoStepScope&) = delete;

  // What SaveUndoForCommand returned: 1 when the step was saved.
  int Saved() const { return saved_; }
  // Whether the step is saved and neither finished nor abandoned yet.
  bool IsOpen() const { return doc_ != nullptr; }
  // Finishes the step now (nothing when it is not open).
  void Finish();
  // Leaves the step as the save made it, never finished by this object: the
  // entities made since keep undo mark 0 and join the next step finished.
  void Abandon() { doc_ = nullptr; }

 private:
  CHALVDoc* doc_ = nullptr;  // while the step is open
  int saved_ = 0;
};

// Told of the entities an undo or a redo moves, so that the views follow.
class UndoObserver {
 public:
  virtual ~UndoObserver() = default;
  // The entity is about to leave the drawing (still at its index).
  virtual void Leaving(std::int32_t entity) = 0;
  // The entities [first, end) were re-added from a store.
  virtual void Returned(std::int32_t first, std::int32_t end) = 0;
};

// Undoes the most recent step: removes the entities it made or changed
// (copying them into the redo store when keepRedo), lowers the other undo
// marks, re-adds the step's copies and sets the two availability flags
// (m_nUndoSteps, m_nRedoSteps as 0 or 1). Entities that leave give back
// their symbol or picture reference and, in the animation mode, their
// per-entity matrix; re-added ones take their reference again (flags 5).
// Without keepRedo no redo is left. The re-adds are made even when the
// store refused an append before (they fill the room the take-out freed);
// the store's status keeps that refusal. 1, or 0 when there is nothing to
// undo, no work buffer was had (nothing changed then) or the copies could
// not all be re-added.
int Undo(CHALVDoc& doc, bool keepRedo = true, UndoObserver* observer = nullptr);
// Redoes the most recently undone step, its re-adds as the undo's; 0 with
// nothing changed when there is nothing to redo, no work buffer was had or
// its entities could not be copied back into the undo store.
int Redo(CHALVDoc& doc, UndoObserver* observer = nullptr);
// Takes back the opening of a step whose command copies what it changes
// itself and then changed and copied nothing (the rule aged only the
// copies): the copies' ages go back, so they match their entities again.
void TakeBackStepOpening(CHALVDoc& doc);
// After saving under the drawing's own name: every undo mark -1, both
// stores emptied with every block but the first given back, both flags 0.
void ClearUndoHistory(CHALVDoc& doc);
