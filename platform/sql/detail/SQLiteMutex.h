#pragma once
#include <sqlite3.h>

namespace plat::detail {

/// SQLite's mutexes, spinning briefly before they sleep: the ones it takes on every read (the
/// shared WAL index's) guard a few instructions or one lock call, while a waiter put to sleep
/// costs a wake-up of tens of microseconds on a virtual machine. Installed before SQLite's
/// first use.
const sqlite3_mutex_methods& SpinningMutexes();

} // namespace plat::detail
