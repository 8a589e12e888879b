# Writes OUT: a C++ table of the migration files in FILES (sorted), each as a raw string.
# A file is named NNNN_name.sql (both products), NNNN_name.sqlite.sql or NNNN_name.postgresql.sql.
string(REPLACE "|" ";" FILES "${FILES}")
set(body "")
foreach(f IN LISTS FILES)
  get_filename_component(name ${f} NAME)
  file(READ ${f} text)
  if(text MATCHES "\\)zepsql\"")
    message(FATAL_ERROR "${name} holds the raw-string delimiter )zepsql\"")
  endif()
  string(APPEND body "    {\"${name}\", R\"zepsql(${text})zepsql\"},\n")
endforeach()
file(WRITE ${OUT}.tmp
"// Generated from db/migrations by EmbedMigrations.cmake; do not edit.\n"
"#include \"db/Migrations.h\"\n\n"
"namespace zep::db::detail {\n\n"
"extern const TMigrationFile kMigrationFiles[] = {\n${body}    {nullptr, nullptr}};\n\n"
"} // namespace zep::db::detail\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
