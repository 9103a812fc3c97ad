#pragma once
// An IGES file as the tests read it, apart from the program's reader: the
// sections by their letters, every line checked for its 80 columns and its
// numbering, the directory entries with their fields and the parameter
// text of each entity joined from its lines.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace igestest {

struct Entry {
  int fields[20] = {};
  std::string status;
  std::string parameters;  // columns 1-64 of its lines, trimmed and joined
  int lines = 0;
};

struct File {
  std::vector<std::string> start, global, directoryLines, parameterLines;
  std::string terminate;
  std::vector<Entry> entries;  // in directory order; entry k at line 2k+1
  std::string error;           // empty when the layout holds
  int Count(int type) const {
    int n = 0;
    for (const Entry& e : entries) n += e.fields[0] == type;
    return n;
  }
};

// The numbers of a parameter text without strings ("124,1.0,...;").
inline std::vector<double> Numbers(const std::string& parameters) {
  std::vector<double> out;
  std::string field;
  for (char c : parameters) {
    if (c == ',' || c == ';') {
      out.push_back(field.empty() ? 0.0 : std::stod(field));
      field.clear();
    } else if (c != ' ') {
      field.push_back(c == 'D' ? 'E' : c);
    }
  }
  return out;
}

inline int FieldAt(const std::string& line, int index) {
  const std::string f = line.substr(static_cast<std::size_t>(index) * 8, 8);
  if (f.find_first_not_of(' ') == std::string::npos) return 0;
  return std::stoi(f);
}

inline File Parse(const std::string& text) {
  File f;
  std::istringstream in(text);
  std::string line;
  std::map<char, int> numbers;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (line.size() != 80) {
      f.error = "line " + std::to_string(lineNumber) + " has " + std::to_string(line.size()) + " columns";
      return f;
    }
    const char letter = line[72];
    const int seq = std::stoi(line.substr(73));
    if (seq != ++numbers[letter]) {
      f.error = "line " + std::to_string(lineNumber) + " is numbered " + std::to_string(seq);
      return f;
    }
    switch (letter) {
      case 'S': f.start.push_back(line); break;
      case 'G': f.global.push_back(line); break;
      case 'D': f.directoryLines.push_back(line); break;
      case 'P': f.parameterLines.push_back(line); break;
      case 'T': f.terminate = line; break;
      default: f.error = "a line of section " + std::string(1, letter); return f;
    }
  }
  if (f.directoryLines.size() % 2 != 0) {
    f.error = "an odd number of directory lines";
    return f;
  }
  for (std::size_t k = 0; k < f.directoryLines.size(); k += 2) {
    Entry e;
    for (int i = 0; i < 8; ++i) e.fields[i] = FieldAt(f.directoryLines[k], i);
    e.status = f.directoryLines[k].substr(64, 8);
    e.fields[9] = static_cast<int>(k + 1);
    for (int i = 0; i < 9; ++i) e.fields[10 + i] = FieldAt(f.directoryLines[k + 1], i);
    e.fields[19] = static_cast<int>(k + 2);
    const int first = e.fields[1], count = e.fields[13];
    for (int l = first; l < first + count; ++l) {
      if (l < 1 || l > static_cast<int>(f.parameterLines.size())) {
        f.error = "entry " + std::to_string(k + 1) + " points past the parameters";
        return f;
      }
      const std::string& p = f.parameterLines[static_cast<std::size_t>(l - 1)];
      if (FieldAt(p, 8) != static_cast<int>(k + 1)) {
        f.error = "parameter line " + std::to_string(l) + " names another entry";
        return f;
      }
      std::string data = p.substr(0, 64);
      while (!data.empty() && data.back() == ' ') data.pop_back();
      e.parameters += data;
    }
    e.lines = count;
    while (!e.parameters.empty() && e.parameters.back() == ' ') e.parameters.pop_back();
    f.entries.push_back(e);
  }
  return f;
}

}  // namespace igestest
