#pragma once

#include <string>
#include <vector>

namespace kpx {

// A ledger's connection URL may carry a password (postgresql://user:secret@host/db, or
// ?password=secret), and so may a key=value connection string ("host=db1 password=secret").
// It is shown, logged and traced only with the password blanked out.

// True for a postgresql:// or postgres:// URL, or a string of key=value pairs.
bool IsLedgerUrl(const std::string& url);
// The URL with every password in it replaced by "***".
std::string RedactUrl(const std::string& url);
// The passwords the URL carries, as written and percent-decoded.
std::vector<std::string> UrlSecrets(const std::string& url);
// `text` with every password of `url` in it replaced by "***", for an error message from a
// client library that may quote what it was given.
std::string ScrubSecrets(std::string text, const std::string& url);
// `text` with every one of `secrets` in it replaced by "***", the longest first.
std::string MaskSecrets(std::string text, std::vector<std::string> secrets);
// "%41" as "A": what a URL's text stands for.
std::string PercentDecoded(const std::string& text);

// A client library's error as one line, with the passwords of `url` masked.
std::string LedgerMessage(const std::string& what, const std::string& url);
std::string LedgerMessage(const std::string& what, const std::vector<std::string>& secrets);

}  // namespace kpx
