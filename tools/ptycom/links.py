"""Symlinks that make a pty slave a serial port: $WINEPREFIX/dosdevices/comN
for Wine, or any folder of device paths for a native program."""

import errno
import os


def dosdevices(prefix):
    """The prefix's folder of device links, or None if it has none."""
    folder = os.path.join(prefix, "dosdevices")
    return folder if os.path.isdir(folder) else None


def dosdevices_link(folder, name):
    # Wine looks device names up in lower case.
    return os.path.join(folder, name.lower())


def make(link, target, replace=False):
    """Links `link` to `target`. An existing link of that name is replaced
    only when `replace` is given: otherwise FileExistsError, so that
    concurrent users of one folder never share a port. Whatever is not a
    symlink (a real device node, a file) is never replaced."""
    if replace and os.path.islink(link):
        os.unlink(link)
    elif os.path.lexists(link) and not os.path.islink(link):
        raise FileExistsError(errno.EEXIST, "exists and is not a link; left alone", link)
    os.symlink(target, link)


def make_first_free(folder, names, target):
    """Links the first of `names` not yet taken in `folder`; returns
    (name, link), or raises RuntimeError when every one is taken."""
    for name in names:
        link = dosdevices_link(folder, name)
        try:
            make(link, target)
        except FileExistsError:
            continue
        return name, link
    raise RuntimeError("no free port name")


def remove(link, target):
    """Removes `link` if it still points to `target`: one that someone else
    made since is theirs."""
    if link and os.path.islink(link) and os.readlink(link) == target:
        os.unlink(link)
