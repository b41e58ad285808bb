// The one error type of the identity index: what went wrong (so that callers
// can tell "busy" from "damaged") and the user's message, in Russian.
#pragma once

#include <stdexcept>
#include <string>

namespace vigilog {

enum class IndexErrorKind {
  kBusy,        // another indexer holds the database
  kNewer,       // made by a newer version of the program
  kCorrupt,     // not a database, or a damaged one
  kForeign,     // an SQLite database of some other program
  kMissing,     // no index file where one was to be read
  kCannotOpen,  // the file or its folder cannot be opened or written
  kOther,
};

class IndexError : public std::runtime_error {
 public:
  IndexError(IndexErrorKind kind, const std::string& message)
      : std::runtime_error(message), kind_(kind) {}
  IndexErrorKind kind() const { return kind_; }

 private:
  IndexErrorKind kind_;
};

}  // namespace vigilog
