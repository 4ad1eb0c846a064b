A Tarsis unit of each type whose drives all fail through "fail_after": the
first command fails them, the machine it writes back loads again, so the
second command runs and exits 0. The unit is kept (here counted in the
scenario) with the raw status 0 of a stopped unit, which the program lists
as no unit; each failed drive shows DEVICE-ERROR.

  $ export VK_EMU_ROOT="$PWD/root"
  $ mkdir -p root
  $ for row in "single 0" "jbod 0" "raid0 0,1" "raid1 0,1" "raid5 0,1,2" "raid10 0,1,2,3"; do
  >   set -- $row
  >   drives=$(echo "$2" | tr , '\n' | sed 's/.*/{"port": &, "fail_after": 0}/' | paste -sd,)
  >   echo "{\"controllers\": [{\"host\": 0, \"family\": 3, \"drives\": [$drives],
  >     \"units\": [{\"unit\": 0, \"type\": \"$1\", \"ports\": [$2]}]}]}" > root/scenario.json
  >   vk_cli-emu /c0 show > /dev/null
  >   vk_cli-emu /c0 show > out 2>&1
  >   echo "$1: exit $?, failed drives $(grep -c DEVICE-ERROR out), listed $(grep -c '^u0' out), kept $(grep -c "\"type\": \"$1\"" root/scenario.json)"
  > done
  single: exit 0, failed drives 1, listed 0, kept 1
  jbod: exit 0, failed drives 1, listed 0, kept 1
  raid0: exit 0, failed drives 2, listed 0, kept 1
  raid1: exit 0, failed drives 2, listed 0, kept 1
  raid5: exit 0, failed drives 3, listed 0, kept 1
  raid10: exit 0, failed drives 4, listed 0, kept 1
