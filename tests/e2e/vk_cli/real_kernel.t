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
