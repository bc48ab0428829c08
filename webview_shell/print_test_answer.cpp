// Printing. A page's `print()` (of the page or of one of its frames) reaches the web view's "print"
// signal; the host leaves it to WebKit's own handler, which shows the GTK print dialog for the frame
// that asked, with its preview and printer choice.
//
// A test hook of development builds only: a native dialog cannot be clicked through WebDriver, so
// when KELVORA_TEST_PRINT_PDF names a file, the print dialog that opens next is answered by the
// host itself: "Print to File" as PDF at that path, then Print. The frame's own pages are printed,
// exactly as a user's Print would print them.
#include <cstdlib>
#include <string>

#include "gobject.hpp"
#include "internal.hpp"

#include <gtk/gtkunixprint.h>

namespace webview_shell {
namespace {

constexpr guint kPrinterPollMs = 50;
constexpr int kPrinterPollTries = 400;  // 20 s: print back-ends are probed on first use.
constexpr const char* kFilePrinter = "Print to File";

struct ScriptedPrint {
  GtkPrintUnixDialog* dialog;
  int tries_left;
};

bool is_file_printer(GtkPrinter* printer) {
  return printer != nullptr && g_strcmp0(gtk_printer_get_name(printer), kFilePrinter) == 0;
}

// Presses Print once the dialog has picked the file printer it was told to.
gboolean press_print_when_ready(gpointer data) {
  auto* scripted = static_cast<ScriptedPrint*>(data);
  if (!is_file_printer(gtk_print_unix_dialog_get_selected_printer(scripted->dialog)) && --scripted->tries_left > 0)
    return G_SOURCE_CONTINUE;
  gtk_dialog_response(GTK_DIALOG(scripted->dialog), GTK_RESPONSE_OK);
  g_object_unref(scripted->dialog);
  delete scripted;
  return G_SOURCE_REMOVE;
}

gboolean answer_print_dialog(GSignalInvocationHint*, guint, const GValue* params, gpointer data) {
  GObject* widget = static_cast<GObject*>(g_value_get_object(&params[0]));
  if (!GTK_IS_PRINT_UNIX_DIALOG(widget)) return TRUE;  // keep waiting for the dialog
  auto* dialog = GTK_PRINT_UNIX_DIALOG(widget);
  auto settings = g::adopt(gtk_print_settings_new());
  gtk_print_settings_set_printer(settings.get(), kFilePrinter);
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, static_cast<const char*>(data));
  gtk_print_unix_dialog_set_settings(dialog, settings.get());
  g_timeout_add(kPrinterPollMs, press_print_when_ready, new ScriptedPrint{GTK_PRINT_UNIX_DIALOG(g_object_ref(dialog)), kPrinterPollTries});
  return FALSE;  // one dialog per print
}

gboolean on_print(WebKitWebView*, WebKitPrintOperation*, gpointer data) {
  static const guint map_signal = g_signal_lookup("map", GTK_TYPE_WIDGET);
  g_signal_add_emission_hook(map_signal, 0, answer_print_dialog, data, nullptr);
  return FALSE;  // WebKit's own handler runs the dialog for the frame that asked
}

}  // namespace

void connect_scripted_print(WebKitWebView* view, bool development) {
  const char* target = std::getenv("KELVORA_TEST_PRINT_PDF");
  if (!development || target == nullptr || *target == '\0') return;
  static g::String uri(g_filename_to_uri(target, nullptr, nullptr));
  if (uri.get() != nullptr) g_signal_connect(view, "print", G_CALLBACK(on_print), const_cast<char*>(uri.get()));
}

}  // namespace webview_shell
