#pragma once
// A 2-D drawing shown in the active view, with the creation builders
// registered, scripted answers to the creation questions and the message
// boxes recorded.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "commands/create/cmdsave.h"
#include "commands/create/createquestions.h"
#include "document/dispatchfixture.h"

namespace createtest {

using doctest::Pt;

// Answers the questions as a test says and counts them.
class ScriptedQuestions : public CreationQuestions {
 public:
  MakePlaneAnswer AskMakePlane() override {
    ++makePlaneAsked;
    return makePlaneAnswer;
  }
  void TellUnmatchedEndPoints() override { ++unmatchedTold; }

  MakePlaneAnswer makePlaneAnswer = MakePlaneAnswer::kCancel;
  int makePlaneAsked = 0;
  int unmatchedTold = 0;
};

class CreateFixture : public dispatchtest::DispatchFixture {
 protected:
  void SetUp() override {
    DispatchFixture::SetUp();
    RegisterCreationBuilders();
  }

  CommandOptionValues& options() { return app().m_cmdOptions; }

  // Enters the points for the command and completes it; its result.
  int Complete(std::uint16_t id, std::initializer_list<PointRecord> points) {
    Enter(id, points);
    doc.m_wRunningCommand = id;
    return doc.CompleteDrawingCommand(id);
  }
  int Complete(std::uint16_t id, const std::vector<PointRecord>& points) {
    EXPECT_EQ(doc.PushCommandEntry(id, 0), 1);
    doc.m_wRunningCommand = id;
    for (const PointRecord& p : points) EXPECT_EQ(doc.AddCommandPoint(p), 1);
    return doc.CompleteDrawingCommand(id);
  }

  std::int32_t Last() const { return doc.GetEntityCount() - 1; }

  ScriptedQuestions questions;
  CreationQuestionsScope questionsInPlace{questions};
};

inline bool SameXYZ(const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace createtest
