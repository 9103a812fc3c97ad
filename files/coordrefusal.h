#pragma once
// The entities a read left out because a point of theirs lies beyond the
// range of coordinates the program holds (core/coordrange.h), and the one
// message that names the first of them and counts the rest.

#include <cstdint>
#include <string>

// "Entity 12 (Curve) has a point beyond ±1e15, the largest coordinate
// Halvorine holds." number: the entity's place in what was read, from 1.
std::string OutOfRangeEntityText(std::int64_t number, unsigned type);

class OutOfRangeEntities {
 public:
  // number: the entity's place among the entities of the file, from 1.
  void Refuse(std::int64_t number, unsigned type);
  bool Any() const { return m_count > 0; }
  std::int64_t Count() const { return m_count; }
  // "Entity 12 (Curve) has a point beyond ..." and, for more than one, how
  // many others went with it.
  std::string Message() const;

 private:
  std::int64_t m_count = 0;
  std::int64_t m_firstNumber = 0;
  unsigned m_firstType = 0;
};
