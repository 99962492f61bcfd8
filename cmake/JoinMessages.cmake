# Joins the message-text sources into the resource module: a message table, data only.
# Each source holds lines "number<TAB>text"; the loader skips every other line ('#' comments).
# The first line names the format.
set(table "VXRES 1\n")
foreach(src ${SOURCES})
  file(READ ${src} content)
  string(APPEND table "# ${src}\n${content}\n")
endforeach()
file(WRITE ${OUT}.tmp "${table}")
file(RENAME ${OUT}.tmp ${OUT})
