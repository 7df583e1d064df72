"""The same site page in pywebview's GTK window, as Debian ships it.

    python3 pywebview_window.py URL CA_PEM HOST
"""
import sys

import gi

gi.require_version("WebKit2", "4.0")  # the version pywebview's GTK backend loads
from gi.repository import Gio, WebKit2  # noqa: E402
import webview  # noqa: E402

url, ca_pem, host = sys.argv[1:4]
# Trust the demo service's certificate as the program does, before any view exists.
certificate = Gio.TlsCertificate.new_from_file(ca_pem)
context = WebKit2.WebContext.get_default()
for name in (host, "www." + host):
    context.allow_tls_certificate_for_host(certificate, name)
webview.create_window("pywebview", url, width=1280, height=800)
webview.start(gui="gtk")
