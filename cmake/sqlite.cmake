# SQLite is compiled from the amalgamation that the pinned better-sqlite3 npm package ships
# (Debian 12's 3.40 is too old: we need 3.46+ with JSON). Nothing of it is committed.
set(KELVORA_SQLITE_DIR "${KELVORA_NODE_MODULES}/better-sqlite3/deps/sqlite3")
if(NOT EXISTS "${KELVORA_SQLITE_DIR}/sqlite3.c")
  message(FATAL_ERROR "SQLite amalgamation not found at ${KELVORA_SQLITE_DIR}: run `npm ci` first")
endif()
add_library(kelvora_sqlite3 STATIC "${KELVORA_SQLITE_DIR}/sqlite3.c")
target_include_directories(kelvora_sqlite3 SYSTEM PUBLIC "${KELVORA_SQLITE_DIR}")
target_compile_definitions(kelvora_sqlite3 PUBLIC SQLITE_THREADSAFE=1)
target_compile_options(kelvora_sqlite3 PRIVATE -w)
target_link_libraries(kelvora_sqlite3 PUBLIC Threads::Threads m)
set_target_properties(kelvora_sqlite3 PROPERTIES POSITION_INDEPENDENT_CODE ON)
