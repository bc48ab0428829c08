// The desktop's native open and save dialogs. Whatever the user picks joins the file-system
// scope for the rest of the run, so the page can read a backup file chosen anywhere.
#include <gtk/gtk.h>

#include <filesystem>

#include "gobject.hpp"
#include "internal.hpp"
#include "webview_shell/services.hpp"

namespace webview_shell::services {
namespace {

// Extensions are held without a dot: `run_dialog` turns `json` into the pattern `*.json`.
struct Filter {
  std::string name;
  std::vector<std::string> extensions;
};

// What the page asked for, for either dialog. `multiple` and `directory` count only when opening;
// a save ignores them.
struct DialogArgs {
  std::optional<std::string> title;
  std::optional<std::string> default_path;
  bool multiple = false;
  bool directory = false;
  std::vector<Filter> filters;
};

// Stops at the first bad field and returns its error, so no dialog appears for malformed
// arguments. Missing and null fields alike keep their defaults.
Result<DialogArgs> parse(const Json& a, std::string_view name) {
  DialogArgs out;
  auto title = args::optional_string(a, "title", name);
  if (!title) return fail<DialogArgs>(title.error());
  auto default_path = args::optional_string(a, "defaultPath", name);
  if (!default_path) return fail<DialogArgs>(default_path.error());
  auto multiple = args::optional_boolean(a, "multiple", name);
  if (!multiple) return fail<DialogArgs>(multiple.error());
  auto directory = args::optional_boolean(a, "directory", name);
  if (!directory) return fail<DialogArgs>(directory.error());
  out.title = *title;
  out.default_path = *default_path;
  out.multiple = multiple->value_or(false);
  out.directory = directory->value_or(false);
  if (a.is_object() && a.contains("filters") && !a["filters"].is_null()) {
    auto invalid = [name](std::string_view reason) { return args::invalid("filters", name, reason); };
    if (!a["filters"].is_array()) return fail<DialogArgs>(invalid("invalid type, expected a sequence"));
    for (const Json& f : a["filters"]) {
      // `value` supplies null for an absent key, so one test covers both missing and wrongly typed
      // members. It throws on anything but an object, hence the `is_object` test first.
      if (!f.is_object() || !f.value("name", Json()).is_string() || !f.value("extensions", Json()).is_array())
        return fail<DialogArgs>(invalid("each filter needs a name and a list of extensions"));
      Filter filter{f["name"].get<std::string>(), {}};
      for (const Json& ext : f["extensions"]) {
        if (!ext.is_string()) return fail<DialogArgs>(invalid("extensions must be strings"));
        filter.extensions.push_back(ext.get<std::string>());
      }
      out.filters.push_back(std::move(filter));
    }
  }
  return out;
}

// Runs the dialog on the main thread; returns the picked paths (none when cancelled).
std::vector<std::string> run_dialog(App& app, const DialogArgs& a, bool save) {
  // The test is whether an answer exists, not whether it has paths: an empty list is a scripted
  // cancel and must not bring up the dialog.
  if (auto scripted = scripted_dialog_answer(app)) return *scripted;
  return call_on_main_and_wait(app, [&] {
    const GtkFileChooserAction action = save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : a.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                      : GTK_FILE_CHOOSER_ACTION_OPEN;
    const std::string title = a.title.value_or(save ? "Save" : "Open");
    auto dialog = g::adopt(gtk_file_chooser_native_new(title.c_str(), nullptr, action, nullptr, nullptr));
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.get());
    gtk_file_chooser_set_select_multiple(chooser, !save && a.multiple);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (a.default_path) {
      std::filesystem::path p(*a.default_path);
      // When saving, a path that is not an existing folder is split: `/home/u/backup.json` starts
      // in `/home/u` with `backup.json` as the proposed name, and a bare `backup.json` sets the
      // name only. A path ending in a slash has no file name and is used as the starting folder.
      if (save && !p.filename().empty() && !std::filesystem::is_directory(p)) {
        if (p.has_parent_path()) gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
        gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
      } else {
        gtk_file_chooser_set_current_folder(chooser, p.c_str());
      }
    }
    for (const Filter& f : a.filters) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, f.name.c_str());
      for (const std::string& ext : f.extensions) gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
      gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
    }
    std::vector<std::string> picked;
    // Blocks until the user answers; any response but accept leaves `picked` empty, which `pick`
    // reads as a cancel.
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog.get())) == GTK_RESPONSE_ACCEPT) {
      GSList* files = gtk_file_chooser_get_filenames(chooser);
      // Each name is copied here, because the list and its strings belong to the caller and are
      // freed next.
      for (GSList* it = files; it; it = it->next) picked.emplace_back(static_cast<char*>(it->data));
      g_slist_free_full(files, g_free);
    }
    return picked;
  });
}

Result<Json> pick(App& app, const DialogArgs& a, bool save) {
  std::vector<std::string> picked = run_dialog(app, a, save);
  // Allowed before the answer goes out, so the page can use the path at once. The flag is true
  // only when folders were picked.
  for (const std::string& path : picked) app.fs_scope().allow_picked(path, !save && a.directory);
  if (picked.empty()) return Json();
  // The shape follows the request, not the count: with `multiple`, one file still gives `["/a"]`,
  // otherwise the answer is the string `"/a"`. A cancel gives null in both cases.
  if (!save && a.multiple) return Json(picked);
  return Json(picked.front());
}

}  // namespace

Service dialog() {
  return Service{"dialog",
                 {command<DialogArgs>("open", parse, [](DialogArgs a, App& app) { return pick(app, a, false); }),
                  command<DialogArgs>("save", parse, [](DialogArgs a, App& app) { return pick(app, a, true); })},
                 nullptr,
                 nullptr};
}

}  // namespace webview_shell::services
