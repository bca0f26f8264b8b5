#include "console/text_rules.h"

#include <algorithm>

#include "console/condition.h"

namespace strata {
namespace {

void Require(bool holds) {
  if (!holds) Raise(Condition::kIllegalFunctionCall);
}

}  // namespace

Text Mid(std::string_view s, int p) {
  Require(p >= 1);
  if (static_cast<std::size_t>(p) > s.size()) return Text();
  return Text(s.substr(p - 1));
}

Text Mid(std::string_view s, int p, int n) {
  Require(p >= 1 && n >= 0);
  if (static_cast<std::size_t>(p) > s.size()) return Text();
  return Text(s.substr(p - 1, n));
}

Text Left(std::string_view s, int n) {
  Require(n >= 0);
  return Text(s.substr(0, n));
}

void Overwrite(Text& target, int p, std::string_view source) {
  Require(p >= 1 && static_cast<std::size_t>(p) <= target.size());
  std::size_t count = std::min(source.size(), target.size() - (p - 1));
  // The same length goes as came: the bytes are moved in place (the source
  // may be a part of the target itself).
  std::char_traits<char>::move(target.data() + (p - 1), source.data(), count);
}

void Overwrite(Text& target, int p, std::string_view source, int n) {
  Require(p >= 1 && static_cast<std::size_t>(p) <= target.size() && n >= 0);
  std::size_t count = std::min(source.size(), target.size() - (p - 1));
  count = std::min(count, static_cast<std::size_t>(n));
  std::char_traits<char>::move(target.data() + (p - 1), source.data(), count);
}

int Position(std::string_view s, std::string_view t, int p) {
  Require(p >= 1);
  if (s.empty()) return 0;
  if (static_cast<std::size_t>(p) > s.size()) return 0;
  if (t.empty()) return p;
  std::size_t found = s.find(t, p - 1);
  return found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
}

Text TrimLeft(std::string_view s) { return Text(s.substr(LeadingBlanks(s))); }

Text Trim(std::string_view s) {
  std::size_t begin = LeadingBlanks(s);
  std::size_t end = s.size();
  while (end > begin && s[end - 1] == ' ') --end;
  return Text(s.substr(begin, end - begin));
}

Text Upper(std::string_view s) {
  Text out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

Text Repeat(int n, char c) {
  Require(n >= 0 && static_cast<std::size_t>(n) <= kMaxTextLength);
  return Text(n, c);
}

void CheckLength(std::string_view s) { Require(s.size() <= kMaxTextLength); }

Text Join(std::string_view a, std::string_view b) {
  Require(a.size() + b.size() <= kMaxTextLength);
  Text out;
  out.reserve(a.size() + b.size());
  out.append(a);
  out.append(b);
  return out;
}

void Prepend(Text& target, std::string_view front) {
  Require(front.size() + target.size() <= kMaxTextLength);
  target.insert(0, front);
}

Text NumberText(int n) {
  Text digits = std::to_string(n);
  if (n < 0) return digits;
  Text out(1, ' ');
  out.append(digits);
  return out;
}

int RoundToInt(double value) {
  // Far out of range (or not a number) before any conversion.
  if (!(value > -65536.0 && value < 65536.0)) Raise(Condition::kOverflow);
  // The whole part toward zero, then the rest decides; an exact half goes
  // to the even neighbour. (Worked out here rather than by the C library's
  // rounding, so that the program needs no maths library at all.)
  long whole = static_cast<long>(value);
  const double rest = value - static_cast<double>(whole);
  if (rest > 0.5 || (rest == 0.5 && whole % 2 != 0)) {
    ++whole;
  } else if (rest < -0.5 || (rest == -0.5 && whole % 2 != 0)) {
    --whole;
  }
  if (whole < -32768 || whole > 32767) Raise(Condition::kOverflow);
  return static_cast<int>(whole);
}

int16_t CheckedInt(long value) {
  if (value < -32768 || value > 32767) Raise(Condition::kOverflow);
  return static_cast<int16_t>(value);
}

}  // namespace strata
