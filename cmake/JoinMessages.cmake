# Joins the message-text sources into the resource module: a message table, data only.
# Each source holds lines "number<TAB>text"; the loader skips every other line ('#' comments).
# The first line names the format.
set(table "VXRES 1\n")
string(REPLACE "|" ";" SOURCES "${SOURCES}")
foreach(src ${SOURCES})
  file(READ ${src} content)
  get_filename_component(folder ${src} DIRECTORY)
  get_filename_component(folder ${folder} NAME)
  string(APPEND table "# ${folder}\n${content}\n")
endforeach()
file(WRITE ${OUT}.tmp "${table}")
file(RENAME ${OUT}.tmp ${OUT})
