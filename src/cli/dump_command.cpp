// scenario-builder dump FILE [--json]: prints every record of a compiled file;
// a route file for people, with its filters, unless --raw.
#include <CLI/CLI.hpp>
#include <optional>
#include <ostream>
#include <string>

#include "cli/command_io.h"
#include "cli/commands.h"
#include "compiler/cell_kinds.h"
#include "platform/file_system.h"
#include "views/dump.h"

namespace sb {

namespace {

constexpr const char* kPrefix = "scenario-builder dump: ";

void print(const std::string& text, Environment& env) {
  env.out.write(text.data(), static_cast<std::streamsize>(text.size()));
  env.out.flush();
}

// The cells the options select; nothing after a message when --kind names no
// kind.
std::optional<CellFilter> cell_filter(const DumpOptions& o, Environment& env) {
  CellFilter filter;
  if (o.kind) {
    const KindMatch match = kind_named(*o.kind, env.language);
    filter.kind = match.kind;
    if (!filter.kind) {
      std::string names;
      if (match.candidates.empty()) {
        for (const CellKindInfo& k : cell_kind_table()) {
          names += names.empty() ? "\"" : " \"";
          names += env.language.say(kind_name_text(k.genere));
          names += '"';
        }
        env.err << kPrefix
                << env.language.say(tr("--kind {1}: no such kind; the kinds are {2}, or a number",
                                       *o.kind, names))
                << "\n";
      } else {
        for (const std::string& k : match.candidates) {
          names += names.empty() ? "\"" : " \"";
          names += k;
          names += '"';
        }
        env.err << kPrefix
                << env.language.say(
                       tr("--kind {1}: the start of several kinds: {2}; give more of the name",
                          *o.kind, names))
                << "\n";
      }
      return std::nullopt;
    }
  }
  if (o.from_km) filter.from = *o.from_km * 1000;
  if (o.to_km) filter.to = *o.to_km * 1000;
  filter.changes = o.changes;
  return filter;
}

// The item file beside a route file, decoded when it is there. False after a
// message when it is there but cannot be read or is refused.
bool read_items_beside(const std::string& route_file, Environment& env,
                       std::optional<std::array<oggetto, kItemCount>>* oggetti) {
  const std::optional<CompanionFiles> companions = companion_files(route_file);
  if (!companions || !env.files.exists(companions->item_file)) return true;
  const std::optional<std::string> bytes = read_or_report(companions->item_file, env, kPrefix);
  if (!bytes) return false;
  FormatError error;
  oggetti->emplace();
  if (!refuse_if_empty(*bytes, &error) || !decode_items(*bytes, &**oggetti, &error)) {
    report_refusal(companions->item_file, CompiledFileKind::kItems, error, env, kPrefix);
    return false;
  }
  return true;
}

// The readable route: the cells cut by the filters, the texts of signs and
// stations from the item file beside the route file when it is there.
int dump_route(const DumpOptions& o, const std::string& bytes, Environment& env) {
  const std::optional<CellFilter> filter = cell_filter(o, env);
  if (!filter) return exit_status::kUsage;
  std::vector<cella> percorso;
  FormatError error;
  if (!decode_route_file(bytes, &percorso, &error)) {
    report_refusal(o.file, CompiledFileKind::kRoute, error, env, kPrefix);
    return exit_status::kFileFailure;
  }
  std::optional<std::array<oggetto, kItemCount>> oggetti;
  if (!read_items_beside(o.file, env, &oggetti)) return exit_status::kFileFailure;
  const std::array<oggetto, kItemCount>* items = oggetti ? &*oggetti : nullptr;
  print(o.json ? readable_route_json(percorso, items, *filter)
               : readable_route_table(percorso, items, *filter, env.language),
        env);
  return exit_status::kOk;
}

// The item file for people.
int dump_items(const DumpOptions& o, const std::string& bytes, Environment& env) {
  std::array<oggetto, kItemCount> oggetti{};
  FormatError error;
  if (!refuse_if_empty(bytes, &error) || !decode_items(bytes, &oggetti, &error)) {
    report_refusal(o.file, CompiledFileKind::kItems, error, env, kPrefix);
    return exit_status::kFileFailure;
  }
  print(o.json ? readable_items_json(oggetti) : readable_items_table(oggetti, env.language), env);
  return exit_status::kOk;
}

// Any compiled file as its bare records.
int dump_records(const DumpOptions& o, CompiledFileKind kind, const std::string& bytes,
                 Environment& env) {
  std::string text;
  FormatError error;
  if (!refuse_if_empty(bytes, &error) ||
      !describe_file(kind, bytes, o.json, &text, &error, env.language)) {
    report_refusal(o.file, kind, error, env, kPrefix);
    return exit_status::kFileFailure;
  }
  print(text, env);
  return exit_status::kOk;
}

}  // namespace

void add_dump_options(CLI::App& command, DumpOptions& o) {
  command.add_option("FILE", o.file, N_("The compiled file"))->required();
  command.add_flag("--json", o.json, N_("Print JSON instead of a table"));
  command.add_flag("--raw", o.raw,
                   N_("A route or item file as its bare records, without kilometres, kinds, "
                      "roles and units"));
  // The kind names as the option's set of values, for the help and the
  // shell completion; the command itself reads any start of a name.
  std::string kinds;
  for (const CellKindInfo& k : cell_kind_table())
    kinds += (kinds.empty() ? "" : ",") + std::string(k.name);
  command
      .add_option("--kind", o.kind,
                  N_("Only the cells of this kind: its name, or the start of one name only "
                     "(\"station\"), or its number"))
      ->type_name(std::string(N_("KIND")) + ":{" + kinds + "}");
  command.add_option("--from", o.from_km, N_("Only the cells from this kilometre on"));
  command.add_option("--to", o.to_km, N_("Only the cells up to this kilometre"));
  command.add_flag("--changes", o.changes, N_("Only the cells where something starts or changes"));
}

int dump_command(const DumpOptions& o, Environment& env) {
  const std::optional<CompiledFileKind> kind = compiled_file_kind(o.file);
  if (!kind) {
    refuse_file_name(o.file, tr("a compiled file"),
                     tr("The kind of file is told by its name: ID_linea.dat (track plan), "
                        "ID_NUM.sim (item file), ID_NUM.dat (route file)."),
                     "scenario-builder dump FILE [--json]", env, kPrefix);
    return exit_status::kUsage;
  }
  const bool filtered = o.kind || o.from_km || o.to_km || o.changes;
  if (filtered && (*kind != CompiledFileKind::kRoute || o.raw)) {
    env.err << kPrefix
            << "--kind, --from, --to and --changes select cells of a route file read for people; "
               "they do not apply to "
            << (o.raw ? "--raw" : describe_kind(*kind)) << "\n";
    return exit_status::kUsage;
  }
  const std::optional<std::string> bytes = read_or_report(o.file, env, kPrefix);
  if (!bytes) return exit_status::kFileFailure;
  if (*kind == CompiledFileKind::kRoute && !o.raw) return dump_route(o, *bytes, env);
  if (*kind == CompiledFileKind::kItems && !o.raw) return dump_items(o, *bytes, env);
  return dump_records(o, *kind, *bytes, env);
}

}  // namespace sb
