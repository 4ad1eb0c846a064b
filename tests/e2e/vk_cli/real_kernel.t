The real program with the Linux system calls, on this machine's kernel,
which has neither the drivers nor the controllers. It runs in a private
mount namespace over empty /dev and /var/log, so nothing outside changes.

  $ [ "$(id -u)" = 0 ] && unshare -m true 2>/dev/null || exit 80
  $ unshare -m sh -c 'mount -t tmpfs none /dev && mount -t tmpfs none /var/log && vk_cli show; echo "status $?"; ls -A /dev /var/log'
  
  No controller found.
  Make sure appropriate Ostrane/Varnok device driver(s) are loaded.
  
  status 0
  /dev:
  
  /var/log:

Started with standard output closed, the real program opens /dev/null on
it before anything else opens a file (the emulated program's sandbox does
the same for itself, so only the real program shows its own guard).
Otherwise /proc/devices, the first file the discovery opens, would take
descriptor 1, and the listing would be written into nothing open and end
as failed. Here its output goes nowhere and its status is its own:

  $ unshare -m sh -c 'mount -t tmpfs none /dev && mknod -m 666 /dev/null c 1 3 && vk_cli show >&-; echo "status $?"'
  status 0
