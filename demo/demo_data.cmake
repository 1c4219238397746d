# The demo board's DUVO.DAT, built from days.tsv by duvostat itself, so the
# demo data stays readable and editable as text. Part of `all`.
set(demo_day_table ${demo_dir}/board/duvo.dat)
add_custom_command(
  OUTPUT ${demo_day_table}
  COMMAND duvostat import --format tsv ${CMAKE_CURRENT_SOURCE_DIR}/days.tsv -o ${demo_day_table} --force
  DEPENDS duvostat ${CMAKE_CURRENT_SOURCE_DIR}/days.tsv
  COMMENT "Building the demo board's DUVO.DAT from days.tsv"
  VERBATIM)
add_custom_target(demo_data ALL DEPENDS ${demo_day_table})
