#pragma once
/// Password hashes and session tokens.

#include "appserver/Database.h"

#include <string>
#include <string_view>

namespace zep::server {

/// A salted argon2id hash of the password in libsodium's self-describing text form.
std::string HashPassword(std::string_view password);
/// True when the password matches the hash. Takes as long for a wrong password as for a right one.
bool VerifyPassword(const std::string& hash, std::string_view password);
/// A random text of `bytes` random bytes written as lower-case hex.
std::string RandomHex(std::size_t bytes);
/// A random password for the operator to type: letters and digits.
std::string RandomPassword(std::size_t length = 14);
/// The hash under which a session token is stored: the token itself never reaches the database.
std::string TokenHash(std::string_view token);

/// Stores the operator's password hash. Throws EOperatorError when the operator does not exist.
void SetOperatorPassword(TDatabase& db, const std::string& op, std::string_view password);

} // namespace zep::server
