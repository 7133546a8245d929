#include "output/explain.h"

#include <charconv>

#include "output/formats.h"

namespace listprep {

const std::string* explanation::name_of(std::size_t entry) const {
  for (const auto& [number, name] : names_) {
    if (number == entry) return &name;
  }
  return nullptr;
}

void explanation::write(const report& r, const std::string* name) {
  text_.assign(name_);
  text_.push_back(':');
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, r.line + 1);
  text_.append(digits, end.ptr);
  text_.append(": ");
  text_.append(role_word(r.role));
  if (r.role == line_role::dropped) {
    text_.append(": ");
    text_.append(reason_word(r.reason));
  } else if (name != nullptr) {
    text_.append(": ");
    text_.append(*name);
  }
  text_.push_back('\n');
  if (!failed_ && !out_.write(text_)) failed_ = true;
  // Lines come in order: no later line belongs to an entry before this
  // line's.
  if (r.role != line_role::dropped) {
    while (!names_.empty() && names_.front().first < r.entry) {
      names_.pop_front();
    }
  }
}

void explanation::drain() {
  while (!waiting_.empty()) {
    const report& r = waiting_.front();
    const std::string* name = nullptr;
    if (r.role != line_role::dropped) {
      name = name_of(r.entry);
      if (name == nullptr) return;
    }
    write(r, name);
    waiting_.pop_front();
  }
}

void explanation::line(std::size_t line, line_role role, drop_reason reason,
                       std::size_t entry) {
  // A line reported again as it starts an entry (a later piece of a long
  // line) replaces its first report.
  if (!waiting_.empty() && waiting_.back().line == line) {
    waiting_.back() = {line, role, reason, entry};
  } else {
    waiting_.push_back({line, role, reason, entry});
  }
  drain();
}

void explanation::entry(std::size_t entry, const record_fields& fields) {
  names_.emplace_back(entry, std::string(fields.name));
  drain();
}

bool explanation::finish() {
  // Lines of an entry that was never written (the output failed) go out
  // without a name.
  while (!waiting_.empty()) {
    const report& r = waiting_.front();
    write(r, r.role == line_role::dropped ? nullptr : name_of(r.entry));
    waiting_.pop_front();
  }
  names_.clear();
  return !failed_;
}

}  // namespace listprep
