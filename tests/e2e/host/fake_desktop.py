#!/usr/bin/python3
"""Stand-ins for the desktop's tray host, notification service and launcher on the session bus, for the
host's end-to-end tests.

  fake_desktop.py serve LOG          own org.kde.StatusNotifierWatcher, org.freedesktop.Notifications and
                                     the settings portal (no colour-scheme preference); log each call as a
                                     JSON line
  fake_desktop.py click-notification ID   the user clicks the notification with that id
  fake_desktop.py color-scheme N     the desktop's colour-scheme preference becomes N (0 none, 1 dark, 2 light)
  fake_desktop.py portal on|off      the settings portal appears on or leaves the bus
  fake_desktop.py tray SERVICE       print the registered item's properties and menu as JSON
  fake_desktop.py activate SERVICE   left click on the item
  fake_desktop.py click SERVICE ID   click the menu item with that id
"""
import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
ITEM_PATH = "/StatusNotifierItem"


# Qt reads the watcher's properties through introspection, which python-dbus does not generate for them.
WATCHER_XML = """<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg direction="in" type="s" name="service"/></method>
    <method name="RegisterStatusNotifierHost"><arg direction="in" type="s" name="service"/></method>
    <signal name="StatusNotifierItemRegistered"><arg type="s" name="service"/></signal>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
  </interface>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get">
      <arg direction="in" type="s" name="interface"/><arg direction="in" type="s" name="name"/>
      <arg direction="out" type="v"/>
    </method>
    <method name="GetAll"><arg direction="in" type="s" name="interface"/><arg direction="out" type="a{sv}"/></method>
  </interface>
</node>"""


class Watcher(dbus.service.Object):
    def __init__(self, bus, log):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.log = log
        self.items = []

    def record(self, **event):
        with open(self.log, "a", encoding="utf-8") as out:
            out.write(json.dumps(event) + "\n")

    @dbus.service.method(WATCHER, in_signature="s", out_signature="", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        # Items register either their bus name or their object path.
        name = service if not service.startswith("/") else sender
        self.items.append(name)
        self.record(event="RegisterStatusNotifierItem", service=str(name))
        self.StatusNotifierItemRegistered(name)

    @dbus.service.method(WATCHER, in_signature="s", out_signature="")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    @dbus.service.method(dbus.INTROSPECTABLE_IFACE, in_signature="", out_signature="s")
    def Introspect(self):
        return WATCHER_XML

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {
            "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(True),
            "ProtocolVersion": dbus.Int32(0),
        }


NOTIFICATIONS = "org.freedesktop.Notifications"
# What the tests ask of the fake itself: a click on a notification.
CONTROL = "app.lumora.korvel.test.Desktop"


class Notifications(dbus.service.Object):
    def __init__(self, bus, watcher):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.watcher = watcher
        self.last_id = 0

    @dbus.service.method(NOTIFICATIONS, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        self.last_id += 1
        self.watcher.record(event="Notify", id=self.last_id, app=str(app), summary=str(summary),
                            body=str(body), actions=[str(a) for a in actions])
        return self.last_id

    @dbus.service.method(NOTIFICATIONS, in_signature="u", out_signature="")
    def CloseNotification(self, notification_id):
        self.NotificationClosed(notification_id, 3)

    @dbus.service.method(NOTIFICATIONS, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body"]

    @dbus.service.method(NOTIFICATIONS, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("fake", "korvel-tests", "1", "1.2")

    @dbus.service.signal(NOTIFICATIONS, signature="us")
    def ActionInvoked(self, notification_id, action):
        pass

    @dbus.service.signal(NOTIFICATIONS, signature="uu")
    def NotificationClosed(self, notification_id, reason):
        pass

    @dbus.service.method(CONTROL, in_signature="u", out_signature="")
    def Click(self, notification_id):
        self.ActionInvoked(notification_id, "default")
        self.NotificationClosed(notification_id, 2)


PORTAL = "org.freedesktop.portal.Desktop"
PORTAL_PATH = "/org/freedesktop/portal/desktop"
SETTINGS = "org.freedesktop.portal.Settings"
APPEARANCE = ("org.freedesktop.appearance", "color-scheme")


class Portal(dbus.service.Object):
    """The settings portal's colour-scheme preference, and the tests' control over it."""

    def __init__(self, bus):
        super().__init__(bus, PORTAL_PATH)
        self.bus = bus
        self.scheme = 0
        self.present = False

    def value(self, variant_level):
        return dbus.UInt32(self.scheme, variant_level=variant_level)

    def settings(self, namespace, key):
        if (namespace, key) != APPEARANCE:
            raise dbus.exceptions.DBusException("no such setting", name="org.freedesktop.portal.Error.NotFound")

    @dbus.service.method(SETTINGS, in_signature="ss", out_signature="v")
    def Read(self, namespace, key):
        # The portal's older method wraps the value in one variant more than its signal does.
        self.settings(namespace, key)
        return self.value(2)

    @dbus.service.method(SETTINGS, in_signature="ss", out_signature="v")
    def ReadOne(self, namespace, key):
        self.settings(namespace, key)
        return self.value(1)

    @dbus.service.signal(SETTINGS, signature="ssv")
    def SettingChanged(self, namespace, key, value):
        pass

    @dbus.service.method(CONTROL, in_signature="u", out_signature="")
    def SetColorScheme(self, scheme):
        self.scheme = int(scheme)
        self.SettingChanged(*APPEARANCE, self.value(1))

    @dbus.service.method(CONTROL, in_signature="b", out_signature="")
    def SetPresent(self, present):
        if present and not self.present:
            self.bus.request_name(PORTAL, dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
        elif not present and self.present:
            self.bus.release_name(PORTAL)
        self.present = bool(present)


def serve(log):
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    watcher = Watcher(bus, log)
    names = [dbus.service.BusName(WATCHER, bus)]
    Notifications(bus, watcher)
    names.append(dbus.service.BusName(NOTIFICATIONS, bus))
    Portal(bus).SetPresent(True)
    # What a dock shows on the program's icon.
    bus.add_signal_receiver(
        lambda uri, props: watcher.record(event="LauncherEntry", uri=str(uri), count=int(props.get("count", 0)),
                                          visible=bool(props.get("count-visible", False))),
        signal_name="Update", dbus_interface="com.canonical.Unity.LauncherEntry")
    watcher.record(event="ready", names=[str(n.get_name()) for n in names] + [PORTAL])
    GLib.MainLoop().run()


def click_notification(notification_id):
    bus = dbus.SessionBus()
    bus.get_object(NOTIFICATIONS, "/org/freedesktop/Notifications").Click(
        dbus.UInt32(int(notification_id)), dbus_interface=CONTROL)


def portal_control():
    return dbus.Interface(dbus.SessionBus().get_object(NOTIFICATIONS, PORTAL_PATH), CONTROL)


def color_scheme(scheme):
    portal_control().SetColorScheme(dbus.UInt32(int(scheme)))


def portal(state):
    portal_control().SetPresent(state == "on")


def plain(value):
    if isinstance(value, (dbus.Array, list)):
        return [plain(v) for v in value]
    if isinstance(value, (dbus.Struct, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, dbus.Dictionary):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.Int32, dbus.UInt32, dbus.Int64, dbus.UInt64, dbus.Byte)):
        return int(value)
    if isinstance(value, (dbus.String, dbus.ObjectPath)):
        return str(value)
    return value


def menu_items(layout):
    _id, _props, children = layout
    items = []
    for child in children:
        child_id, props, _ = child
        if props.get("type") == "separator":
            continue
        items.append({"id": int(child_id), "label": str(props.get("label", ""))})
    return items


def tray(service):
    bus = dbus.SessionBus()
    item = bus.get_object(service, ITEM_PATH)
    props = item.GetAll(ITEM, dbus_interface=dbus.PROPERTIES_IFACE)
    menu = bus.get_object(service, props["Menu"])
    _revision, layout = menu.GetLayout(0, -1, dbus.Array([], signature="s"), dbus_interface=MENU)
    tooltip = plain(props.get("ToolTip", ["", [], "", ""]))
    print(json.dumps({"title": str(props.get("Title", "")), "tooltip": tooltip[2],
                      "menu": menu_items(layout)}))


def activate(service):
    bus = dbus.SessionBus()
    bus.get_object(service, ITEM_PATH).Activate(0, 0, dbus_interface=ITEM)


def click(service, item_id):
    bus = dbus.SessionBus()
    props = bus.get_object(service, ITEM_PATH).GetAll(ITEM, dbus_interface=dbus.PROPERTIES_IFACE)
    menu = bus.get_object(service, props["Menu"])
    menu.Event(int(item_id), "clicked", dbus.String("", variant_level=1), dbus.UInt32(0), dbus_interface=MENU)


if __name__ == "__main__":
    command, *rest = sys.argv[1:]
    {"serve": serve, "tray": tray, "activate": activate, "click": click,
     "click-notification": click_notification, "color-scheme": color_scheme, "portal": portal}[command](*rest)
