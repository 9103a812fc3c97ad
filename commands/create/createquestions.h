#pragma once
// The questions the creation commands and the chain collector ask the user
// while they build: the "Make Plane" dialog for points that do not lie in
// one plane, and the note that the selected entities do not meet. The
// program shows the dialogs modally (the main frame's modal flag raised
// meanwhile); tests put their own answers in place for a scope.

enum class MakePlaneAnswer {
  kFlat,      // move the points onto the plane of the first ones
  kContinue,  // keep the points as they are
  kCancel,    // build nothing
};

class CreationQuestions {
 public:
  virtual ~CreationQuestions() = default;
  // "The given points do not lie on the same plane."
  virtual MakePlaneAnswer AskMakePlane() = 0;
  // "The entities selected do not have matching end points".
  virtual void TellUnmatchedEndPoints() = 0;
};

// The questions in use: the dialogs unless a scope put others in place.
CreationQuestions& CurrentCreationQuestions();

// Puts the questions in place for the length of a scope; the ones before
// come back at its end.
class CreationQuestionsScope {
 public:
  explicit CreationQuestionsScope(CreationQuestions& questions);
  ~CreationQuestionsScope();
  CreationQuestionsScope(const CreationQuestionsScope&) = delete;
  CreationQuestionsScope& operator=(const CreationQuestionsScope&) = delete;

 private:
  CreationQuestions* previous_;
};

// The dialogs' templates.
inline constexpr int kMakePlaneDialogTemplate = 8095;
inline constexpr int kUnmatchedEndPointsDialogTemplate = 8096;
