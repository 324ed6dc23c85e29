#pragma once

// A stand-in PHP executable: a shell script whose answers to "-m" and to
// "-r <script>" come from files beside it, and which records each probe script
// it is given.

#include <string>
#include <string_view>

#include "os/fixtures.h"

namespace pelto::os::testing {

class FakePhp {
 public:
  // `dir` must exist for the life of the fake.
  FakePhp(const std::string& dir, std::string_view modules, std::string_view probes) : dir_(dir) {
    write_file(dir_ + "/modules", modules);
    write_file(dir_ + "/probes", probes);
    write_script(dir_ + "/php",
                 "#!/bin/sh\n"
                 "d='" +
                     dir_ +
                     "'\n"
                     "echo \"$# $1\" >> \"$d/calls\"\n"
                     "if [ \"$1\" = -m ]; then\n"
                     "  [ -f \"$d/hang-m\" ] && exec sleep 30\n"
                     "  [ -f \"$d/flood\" ] && head -c 4000000 /dev/zero >&2\n"
                     "  [ -f \"$d/flood-out\" ] && exec yes Core\n"
                     "  [ -f \"$d/helper\" ] && sleep 30 &\n"
                     "  cat \"$d/modules\"; exit 0\n"
                     "fi\n"
                     "printf '%s' \"$2\" > \"$d/script\"\n"
                     "[ -f \"$d/hang-r\" ] && exec sleep 30\n"
                     "[ -f \"$d/flood\" ] && head -c 4000000 /dev/zero >&2\n"
                     "cat \"$d/probes\"\n"
                     "exit 7\n");
  }

  std::string path() const { return dir_ + "/php"; }
  // Sets a behaviour: "hang-m", "hang-r", "flood" (4 MB on standard error),
  // "flood-out" (a listing without end) or "helper" (the listing leaves a
  // process behind that holds its streams).
  void set(std::string_view behaviour) const {
    write_file(dir_ + "/" + std::string(behaviour), "");
  }
  // The probe script last given, if any.
  std::optional<std::string> script() const { return read_file(dir_ + "/script"); }
  // One line per run: the argument count and the first argument.
  std::string calls() const { return read_file(dir_ + "/calls").value_or(""); }

 private:
  std::string dir_;
};

}  // namespace pelto::os::testing
