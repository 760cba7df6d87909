#pragma once
// Python defining "Connector", the active-mode data connector that every
// pyftpdlib server of the tree gives its handler (active_dtp). pyftpdlib's
// own keeps the socket number it hands to the data channel, and its later
// clean-up unregisters whatever connection reuses that number: a command
// channel, which then never reads its next command, so that a client's
// log-off waits out its time-out. Put in front of a server's script.
//
// It also keeps pyftpdlib from loading its optional TLS support: no server
// of the tree speaks TLS, and loading it took half of each server's start.

namespace talmaro::sim {

inline constexpr char kActiveConnectorPython[] =
    "import sys\n"
    "sys.modules.setdefault('OpenSSL', None)\n"
    "from pyftpdlib.handlers import ActiveDTP\n"
    "class Connector(ActiveDTP):\n"
    "    def handle_connect(self):\n"
    "        ActiveDTP.handle_connect(self)\n"
    "        self._fileno = None\n";

}  // namespace talmaro::sim
