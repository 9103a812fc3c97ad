/*
 * Turns the comment lines of a program into host state, runs the program and returns the trace the
 * host gathered. RunText applies the set-up lines before it loads the same text; RunFile loads a
 * path and applies none, so its caller has to call Setup beforehand when the program needs them.
 * Both end in Finish, which skips the run after a failed load but still returns the trace.
 * ReadFixture collects the expected lines and files from the same kind of text and leaves
 * comparing to the caller.
 */
#include "programharness.h"

#include <fstream>
#include <sstream>

#include "support/tempdir.h"

namespace macrotest {

namespace {

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Fields missing at the end keep their defaults, because the scan stops at the first one it cannot
// read: "3,4" gives x 3, y 4, z 0 and w 1.
PointRecord ParsePoint(const std::string& text) {
  PointRecord p{};
  p.w = 1.0;
  std::sscanf(text.c_str(), "%lf,%lf,%lf", &p.x, &p.y, &p.z);
  return p;
}

// Replaces the marks \n and \0 and copies a backslash before anything else, or at the very end, as
// it stands. There is no mark for a backslash itself, so a literal \n cannot be written.
std::string Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '0')) {
      out += text[i + 1] == 'n' ? '\n' : '\0';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n') c = '|';
  return text;
}

ProgramRun::ProgramRun() {
  host_ = std::make_unique<macro::HeadlessMacroHost>(loop_);
  runner_ = std::make_unique<macro::CMacroRunner>(*host_);
}

// The runner was built on a reference to the host and goes first.
ProgramRun::~ProgramRun() { runner_.reset(); }

void ProgramRun::Setup(const std::string& text, const std::string& folder) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind('\'', 0) != 0) continue;
    const std::string body = line.substr(1);
    const std::vector<std::string> w = Words(body);
    if (w.empty()) continue;
    macro::HeadlessMacroHost& h = *host_;
    if (w[0] == "answer") {
      // The text starts after "answer" and one blank, 6 + 1 = 7 characters, so its inner blanks
      // survive. Without a text the answer is an empty string, which differs from the nullopt of a
      // cancel.
      h.answers.emplace_back(body.size() > 7 ? body.substr(7) : std::string());
    } else if (w[0] == "cancel") {
      h.answers.emplace_back(std::nullopt);
    } else if (w[0] == "key" && w.size() > 1) {
      h.keys.push_back(std::stoi(w[1]));
    } else if (w[0] == "click" && w.size() > 3) {
      h.clicks.push_back(PointRecord{std::stod(w[1]), std::stod(w[2]), std::stod(w[3]), 1.0, 0});
    } else if (w[0] == "cursor" && w.size() > 3) {
      h.cursor = PointRecord{std::stod(w[1]), std::stod(w[2]), std::stod(w[3]), 1.0, 0};
    } else if (w[0] == "noview") {
      h.haveView = false;
    } else if (w[0] == "unit" && w.size() > 1) {
      h.frame.unit = std::stod(w[1]);
    } else if (w[0] == "origin" && w.size() > 3) {
      h.frame.origin = PointRecord{std::stod(w[1]), std::stod(w[2]), std::stod(w[3]), 1.0, 0};
    } else if (w[0] == "negatez") {
      h.frame.negateZ = true;
    } else if (w[0] == "layer" && w.size() > 2) {
      // The mask folds the index into 0 to 255: layer 256 lands on 0.
      h.layers[std::stoi(w[1]) & 255] = std::stoi(w[2]);
    } else if (w[0] == "current" && w.size() > 1) {
      h.currentLayer = std::stoi(w[1]);
    } else if (w[0] == "entity" && w.size() > 3) {
      macro::HeadlessMacroHost::Entity e;
      e.record.entityType = static_cast<std::uint8_t>(std::stoi(w[1]));
      e.record.layer = static_cast<std::uint8_t>(std::stoi(w[2]));
      const unsigned rgb = static_cast<unsigned>(std::stoul(w[3], nullptr, 16));
      // Red and blue change places and the top byte becomes 2: FF0000 is stored as 0x020000FF.
      e.record.color = static_cast<std::int32_t>(0x02000000u | ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) |
                                                 ((rgb & 0xFF) << 16));
      for (std::size_t i = 4; i < w.size(); ++i) {
        if (w[i].rfind("text=", 0) == 0) e.text = Unescape(w[i].substr(5));
        else e.points.push_back(ParsePoint(w[i]));
      }
      e.record.pointCount = static_cast<std::uint16_t>(e.points.size());
      h.entities.push_back(e);
    } else if (w[0] == "selected" && w.size() > 1) {
      // The numbers count from 1 and at() throws for an entity not listed yet, so the entity lines
      // must come before.
      h.entities.at(static_cast<std::size_t>(std::stoi(w[1]) - 1)).record.mark |= kMarkSelected;
    } else if (w[0] == "value" && w.size() > 2) {
      h.values[std::stoi(w[1])] = std::stod(w[2]);
    } else if (w[0] == "file" && w.size() > 1) {
      // One blank after the name is skipped and the rest is kept with its blanks; a name alone
      // writes an empty file.
      const std::size_t at = body.find(w[1]) + w[1].size();
      std::ofstream(folder + "/" + w[1], std::ios::binary)
          << Unescape(at < body.size() ? body.substr(at + 1) : std::string());
    } else if (w[0] == "exe") {
      h.allowExecutables = true;
    } else if (w[0] == "ask") {
      h.askBeforeEscape = true;
    }
  }
}

std::vector<std::string> ProgramRun::Finish(bool loaded, bool prepared) {
  (void)prepared;
  if (loaded) {
    runner_->SetState(macro::CMacroRunner::State::kRunning);
    runner_->Run();
  }
  host_->AnswerCommands(*runner_);
  return host_->trace;
}

std::vector<std::string> ProgramRun::RunFile(const std::string& path, bool prepared) {
  runner_->SetPreparedLines(prepared);
  runner_->SetStatementLimit(10000000);
  const bool loaded = runner_->LoadProgramFile(path);
  return Finish(loaded, prepared);
}

std::vector<std::string> ProgramRun::RunText(const std::string& text, bool prepared, const std::string& folder) {
  runner_->SetPreparedLines(prepared);
  runner_->SetStatementLimit(10000000);
  Setup(text, folder);
  const bool loaded = runner_->LoadProgramText(text, folder);
  return Finish(loaded, prepared);
}

Fixture ReadFixture(const std::string& path) {
  Fixture f;
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
  // name.
  f.name = path.substr(path.find_last_of('/') + 1);
  f.text = testsupport::ReadFile(path);
  std::istringstream in(f.text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("'=file ", 0) == 0) {
      const std::string rest = line.substr(7);
      const std::size_t blank = rest.find(' ');
      f.expectedFiles.emplace_back(rest.substr(0, blank),
                                   blank == std::string::npos ? std::string() : Unescape(rest.substr(blank + 1)));
    } else if (line.rfind("'= ", 0) == 0) {
      f.expected.push_back(line.substr(3));
    } else if (line == "'=") {
      f.expected.emplace_back();
    }
  }
  return f;
}

}  // namespace macrotest
