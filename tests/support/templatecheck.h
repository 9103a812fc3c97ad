#pragma once
// Checks a dialog template against what a dialog expects of it: id, size,
// caption, and each control's id, kind, text and style words; every control
// lies inside the client area (so a strip fits its height).
//
//   EXPECT_TRUE(testsupport::TemplateMatches({kId, 186, 62, "Caption", {
//       {platform::ControlKind::kEditText, 1000, "", "TABSTOP"},
//       {platform::ControlKind::kLeftText, -1, "&Radius:"},
//   }}));
//
// Controls with an id are found by it, and every control of the template
// that has an id must be listed; static texts with id -1 are found by kind
// and text (unlisted ones are allowed).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialogs/dialog.h"

namespace testsupport {

struct ExpectedControl {
  ExpectedControl(platform::ControlKind kind_, int id_, std::string text_ = {}, std::string styleWords_ = {})
      : kind(kind_), id(id_), text(std::move(text_)), styleWords(std::move(styleWords_)) {}
  platform::ControlKind kind;
  int id;
  std::string text;
  // Style words as a template writes them, in any order ("GROUP TABSTOP").
  std::string styleWords;
};

struct ExpectedTemplate {
  ExpectedTemplate(int id_, int width_, int height_, std::string caption_, std::vector<ExpectedControl> controls_)
      : id(id_), width(width_), height(height_), caption(std::move(caption_)), controls(std::move(controls_)) {}
  int id;
  int width;  // dialog units
  int height;
  std::string caption;  // empty for a strip
  std::vector<ExpectedControl> controls;
};

namespace templatecheck_detail {

inline std::vector<std::string> SortedWords(const std::string& words) {
  std::vector<std::string> out;
  std::istringstream in(words);
  for (std::string w; in >> w;) {
    std::transform(w.begin(), w.end(), w.begin(), [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    out.push_back(w);
  }
  std::sort(out.begin(), out.end());
  return out;
}

inline std::string Describe(const platform::DialogControlTemplate& c) {
  std::ostringstream s;
  s << platform::ControlKindName(c.kind) << ' ' << c.id << " \"" << c.text << '"';
  if (const std::string words = platform::ControlStyleWords(c.style); !words.empty()) s << ' ' << words;
  return s.str();
}

}  // namespace templatecheck_detail

// Every control's rectangle lies inside the template's client area; a
// combo box's height is that of its dropped list, so only its closed field
// (platform::kClosedComboBoxHeight) must fit.
inline ::testing::AssertionResult ControlsFitTemplate(const platform::DialogTemplate& t) {
  for (const platform::DialogControlTemplate& c : t.controls) {
    const platform::Rect& r = c.rect;
    const int bottom = c.kind == platform::ControlKind::kComboBox
                           ? r.top + std::min(r.Height(), platform::kClosedComboBoxHeight)
                           : r.bottom;
    if (r.left < 0 || r.top < 0 || r.right > t.width || bottom > t.height)
      return ::testing::AssertionFailure()
             << "template " << t.id << " (" << t.width << " x " << t.height << "): control "
             << templatecheck_detail::Describe(c) << " reaches " << r.left << ',' << r.top << " - " << r.right << ','
             << r.bottom;
  }
  return ::testing::AssertionSuccess();
}

// The template against the expectation (all faults at once).
inline ::testing::AssertionResult TemplateMatches(const platform::DialogTemplate& t, const ExpectedTemplate& e) {
  using templatecheck_detail::Describe;
  using templatecheck_detail::SortedWords;
  std::ostringstream faults;
  if (t.id != e.id) faults << "\n  id " << t.id << ", expected " << e.id;
  if (t.width != e.width || t.height != e.height)
    faults << "\n  size " << t.width << " x " << t.height << ", expected " << e.width << " x " << e.height;
  if (t.caption != e.caption) faults << "\n  caption \"" << t.caption << "\", expected \"" << e.caption << '"';
  std::vector<bool> matched(t.controls.size(), false);
  for (const ExpectedControl& x : e.controls) {
    std::size_t found = t.controls.size();
    for (std::size_t i = 0; i < t.controls.size() && found == t.controls.size(); ++i) {
      const auto& c = t.controls[i];
      if (matched[i] || c.id != x.id) continue;
      if (x.id == -1 && (c.kind != x.kind || c.text != x.text)) continue;
      found = i;
    }
    if (found == t.controls.size()) {
      faults << "\n  missing control " << platform::ControlKindName(x.kind) << ' ' << x.id << " \"" << x.text << '"';
      continue;
    }
    matched[found] = true;
    const auto& c = t.controls[found];
    if (c.kind != x.kind || c.text != x.text ||
        SortedWords(platform::ControlStyleWords(c.style)) != SortedWords(x.styleWords))
      faults << "\n  control " << Describe(c) << ", expected " << platform::ControlKindName(x.kind) << ' ' << x.id
             << " \"" << x.text << "\" " << x.styleWords;
  }
  for (std::size_t i = 0; i < t.controls.size(); ++i)
    if (!matched[i] && t.controls[i].id != -1) faults << "\n  unlisted control " << Describe(t.controls[i]);
  if (auto fit = ControlsFitTemplate(t); !fit) faults << "\n  " << fit.message();
  if (faults.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "template " << e.id << ":" << faults.str();
}

// The compiled-in template of the expectation's id against it.
inline ::testing::AssertionResult TemplateMatches(const ExpectedTemplate& e) {
  if (const std::string problems = platform::DialogTemplateProblems(); !problems.empty())
    return ::testing::AssertionFailure() << "the compiled-in templates do not load: " << problems;
  const platform::DialogTemplate* t = platform::FindDialogTemplate(e.id);
  if (!t) return ::testing::AssertionFailure() << "no template " << e.id;
  return TemplateMatches(*t, e);
}

}  // namespace testsupport
