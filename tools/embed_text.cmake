# Writes a C++ source that defines the text of INPUT as
# vellicor::file_formats_text (a raw string literal).
file(READ ${INPUT} CONTENT)
file(WRITE ${OUTPUT} "// Generated from config/file_formats.json.\n#include <string_view>\nnamespace vellicor {\nextern const std::string_view file_formats_text;\nconst std::string_view file_formats_text = R\"vellicor(${CONTENT})vellicor\";\n}\n")
