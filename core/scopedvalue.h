#pragma once
// Sets a variable for the length of a scope and puts its old value back when
// the scope ends, on every path out of it.

template <typename T>
class ScopedValue {
 public:
  ScopedValue(T& slot, T value) : slot_(slot), saved_(slot) { slot_ = value; }
  ~ScopedValue() { slot_ = saved_; }
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;
  const T& saved() const { return saved_; }

 private:
  T& slot_;
  T saved_;
};
