#pragma once
// The cloud's SQLite store, as the cloud writes it and the broker plug-in reads it.
// Times are whole seconds since the epoch on the cloud's clock (real time plus "clock_offset").

namespace localcloud::schema {

inline constexpr const char* kCreate = R"SQL(
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS accounts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  mobile TEXT NOT NULL UNIQUE,
  area_code TEXT NOT NULL DEFAULT '',
  email TEXT NOT NULL DEFAULT '',
  pw_salt TEXT NOT NULL, pw_hash TEXT NOT NULL, pw_iterations INTEGER NOT NULL,
  user_digit TEXT NOT NULL,
  created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS tokens (
  token TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  expires_at INTEGER NOT NULL,
  refresh_until INTEGER NOT NULL,
  superseded INTEGER NOT NULL DEFAULT 0,  -- refreshed once: usable until it expires, not refreshable again
  revoked INTEGER NOT NULL DEFAULT 0);    -- dead at once: sign-in sessions end (password reset)
CREATE INDEX IF NOT EXISTS tokens_account ON tokens(account_id);
CREATE TABLE IF NOT EXISTS sms_tickets (
  ticket TEXT PRIMARY KEY,
  mobile TEXT NOT NULL, area_code TEXT NOT NULL, type INTEGER NOT NULL,
  code TEXT NOT NULL, created INTEGER NOT NULL, expires_at INTEGER NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0, used INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS devices (
  device_id TEXT PRIMARY KEY,
  type TEXT NOT NULL,
  key_salt TEXT NOT NULL, key_hash TEXT NOT NULL, key_iterations INTEGER NOT NULL,
  owner INTEGER REFERENCES accounts(id),
  title TEXT NOT NULL DEFAULT '', about TEXT NOT NULL DEFAULT '', tags TEXT NOT NULL DEFAULT '',
  model TEXT NOT NULL DEFAULT '', product_id TEXT NOT NULL DEFAULT '',
  hardware_version TEXT NOT NULL DEFAULT '',
  s00 TEXT NOT NULL DEFAULT '', online INTEGER NOT NULL DEFAULT 0,
  bound_at INTEGER NOT NULL DEFAULT 0);
-- An owner's devices in the order the list shows them, read without a sort.
CREATE INDEX IF NOT EXISTS devices_owner ON devices(owner, bound_at, device_id);
CREATE TABLE IF NOT EXISTS services (
  name TEXT PRIMARY KEY, salt TEXT NOT NULL, hash TEXT NOT NULL, iterations INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS app_log (
  id INTEGER PRIMARY KEY AUTOINCREMENT, account_id INTEGER, line TEXT NOT NULL, at INTEGER NOT NULL);
)SQL";

// The cloud's own broker client signs in under this name.
inline constexpr const char* kServiceName = "localcloud-service";

// Devices receive the cloud's control lines here; "cmd/" never begins a device message path.
inline constexpr const char* kCommandTopicPrefix = "cmd/";

// The broker plug-in tells the cloud's own client, and only it, whether each device is online:
// "online/<device id>" with "1" or "0", sent to that client alone. The client asks with
// kOnlineQuestion each time it connects and is answered with one "1" for each online device;
// devices not named are offline. "online/" never begins a device message path either.
inline constexpr const char* kOnlineTopicPrefix = "online/";
inline constexpr const char* kOnlineQuestion = "online/?";

}  // namespace localcloud::schema
