# -*- coding: utf-8 -*-
# The options that name the adapter and the k58ta program, documented once
# for every module; module_utils/k58ta.py declares them (ADAPTER_ARGS).
# MIT License (see the package's copyright file)

from __future__ import absolute_import, division, print_function

__metaclass__ = type


class ModuleDocFragment(object):
    DOCUMENTATION = r'''
options:
  port:
    description:
      - The adapter's serial port as C(COMn), I(n) from 1 to 9, as C(k58ta --port)
        maps it (C(K58TA_COMn), C(ports.conf), else the n-th serial device present).
      - Without I(port) and I(device), C(k58ta) uses the last port the setup utility
        used, else C(COM1). Both keep it in C(COMPORT.DAT) by one rule, in the
        current folder, except in the home folder (where the setup utility's menu
        start runs, and where an SSH session, so a task, usually starts), where it
        is C($XDG_STATE_HOME/k58ta/COMPORT.DAT) (C(~/.local/state/k58ta/COMPORT.DAT)).
        So the task finds the port the setup utility last used on the managed host
        when it runs as the same user in the same folder. With C(become) the home
        folder changes and the current folder does not, so the rule finds another
        file; name I(port) or I(device) to be sure of the adapter.
    type: int
    choices: [1, 2, 3, 4, 5, 6, 7, 8, 9]
  device:
    description:
      - The adapter's serial device by its path, for example
        C(/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A600-if00-port0), or a port
        server's address, C(rfc2217://HOST:PORT) or C(tcp://HOST:PORT).
      - On the machine where ser2net serves the adapter, name it by the server's address
        (C(rfc2217://localhost:PORT)), not by its device path. ser2net takes no lock on the
        device, and two programs on one line share its answers.
    type: str
  executable:
    description:
      - The C(k58ta) program to run; found in the C(PATH) when not given.
    type: path
'''
