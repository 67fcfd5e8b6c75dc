// Rows are tried in order; the first whose status or text matches gives the code, and anything else is
// an operation failure that keeps rclone's own text.
#include "RcloneErrors.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace Stratoline {
namespace {

// Turns an HTTP status and an error text into one cloud error code by walking a fixed table.
// RcloneError lowers the text once, then tests each row's status and texts before going to the
// next row, so an earlier row's text wins over a later row's status. Texts that start with a digit
// go through HasNumber, the others are plain substring searches.
struct Row {
  long code;
  int status;  // 0: none
  std::vector<const char*> texts;  // lower case; a number stands alone (not part of a longer number)
};

const std::vector<Row>& Table() {
  // The vector is allocated once and never destroyed, so a thread still running while the process
  // exits can read it.
  static const std::vector<Row>& rows = *new std::vector<Row>{
      {kCSErrorCancelled, 0, {"context canceled", "context cancelled"}},
      {kCSErrorEmailNotVerified, 0, {"email not verified", "email_not_verified", "email is not verified"}},
      {kCSErrorNotEnoughSpace, 507, {"insufficient storage", "insufficient_storage", "insufficient_space",
                                     "storagequotaexceeded", "no space left", "507"}},
      {kCSErrorTooManyRequests, 429, {"too many requests", "too_many_requests", "rate limit", "ratelimit",
                                      "429"}},
      {kCSErrorInvalidAccount, 401, {"invalid_grant", "unauthorized", "didn't find section in config file",
                                     "401"}},
      {kCSErrorNotFound, 404, {"not found", "404"}},
      {kCSErrorTimeout, 0, {"timeout", "timed out", "deadline exceeded"}},
      {kCSErrorNetworkDisconnected, 0, {"connection refused", "no such host", "network is unreachable",
                                        "unreachable", "connection reset"}},
  };
  return rows;
}

// With "507", the text "id 15070, code 507" fails at the first hit, which has digits on both
// sides, and passes at the second.
bool HasNumber(const std::string& text, const std::string& number) {
  for (size_t at = text.find(number); at != std::string::npos; at = text.find(number, at + 1)) {
    bool before = at > 0 && std::isdigit(static_cast<unsigned char>(text[at - 1]));
    size_t end = at + number.size();
    bool after = end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]));
    if (!before && !after) return true;
  }
  return false;
}

}  // namespace

CloudErrorPtr RcloneError(int status, const std::string& text) {
  std::string lower = text;
  // The lambda takes unsigned char because tolower is undefined for negative char values, which
  // UTF-8 bytes can be.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (auto& row : Table()) {
    if (row.status != 0 && status == row.status) return MakeCloudError(row.code);
    for (const char* t : row.texts) {
      std::string needle = t;
      bool number = std::isdigit(static_cast<unsigned char>(needle[0]));
      if (number ? HasNumber(lower, needle) : lower.find(needle) != std::string::npos) {
        return MakeCloudError(row.code);
      }
    }
  }
  // Passes on the text as it came, not the lowered copy; a matched row passes its code alone.
  return MakeCloudError(kCSErrorOperationFailed, text.empty() ? std::string() : text);
}

}  // namespace Stratoline
