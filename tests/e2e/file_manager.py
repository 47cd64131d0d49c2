#!/usr/bin/python3
# A stand-in for the desktop's file manager on a private session bus: it owns
# org.freedesktop.FileManager1 and writes what it is asked to RECORD: the
# method's name, then each URI on a line and "startup" with the startup id,
# each as Python's repr of its characters, so that none of them is lost to a
# terminal or a shell.
# Usage: file_manager.py RECORD READY; READY is written once the name is owned.
import sys

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems">
      <arg type="as" name="URIs" direction="in"/>
      <arg type="s" name="StartupId" direction="in"/>
    </method>
    <method name="ShowFolders">
      <arg type="as" name="URIs" direction="in"/>
      <arg type="s" name="StartupId" direction="in"/>
    </method>
  </interface>
</node>
"""
record, ready = sys.argv[1], sys.argv[2]
loop = GLib.MainLoop()


def called(connection, sender, path, interface, method, parameters, invocation):
    uris, startup = parameters.unpack()
    with open(record, "a", encoding="ascii") as out:
        out.write(method + "\n")
        for uri in uris:
            out.write("%r\n" % uri)
        out.write("startup %r\n" % startup)
    invocation.return_value(None)


def acquired(connection, name):
    with open(ready, "w") as out:
        out.write("owned\n")


def lost(connection, name):
    loop.quit()


def on_bus(connection, name):
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    connection.register_object("/org/freedesktop/FileManager1", node.interfaces[0], called, None, None)


Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.FileManager1", Gio.BusNameOwnerFlags.NONE,
                 on_bus, acquired, lost)
loop.run()
