#!/usr/bin/env python3
"""The browser surface in a real browser: Debian's chromium, headless, driven by selenium.

browser_test.py ZORREFAPP PLUGIN_DIR. Opens the page, presses Play, drags a fader, hears
changes made through the OSC surface, two browsers see each other, and the page recovers
after zorrefapp restarts. ZOR_WEB_PICTURES=DIR also writes the phone and tablet pictures
there. Exits 77 (skipped) only when the browser cannot start. Every process it starts is
ended, also when it fails; the whole run is bounded by an alarm.
"""
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

SKIP = 77
WAIT = 20.0


def skip(why):
    print("SKIP: " + why)
    sys.exit(SKIP)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
except ImportError as error:
    skip("python3-selenium is not installed (%s)" % error)


def wait_for(condition, what, timeout=WAIT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            if condition():
                return
        except Exception:  # the page may be between two states
            pass
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class App:
    def __init__(self, exe, folder, port):
        self.exe, self.folder, self.port, self.proc = exe, folder, port, None

    def start(self):
        self.out = os.path.join(self.folder, "app-%d.txt" % time.monotonic_ns())
        with open(self.out, "w") as out:
            self.proc = subprocess.Popen(
                [self.exe, "--prefs", os.path.join(self.folder, "prefs"), "--plugins",
                 os.path.join(self.folder, "plugins"), "--osc-port", "auto", "--activate", "zor.osc.surface",
                 "--activate", "zor.web.surface", "--device-settings",
                 "zor.web.surface=port=%d" % self.port, "--seconds", "120"],
                stdout=out, stderr=subprocess.STDOUT)
        wait_for(lambda: "Web surface: listening on 127.0.0.1:%d" % self.port in self.output()
                 and "OSC surface: listening on 127.0.0.1:" in self.output(), "zorrefapp to listen")
        self.osc = int(re.findall(r"OSC surface: listening on 127\.0\.0\.1:(\d+)", self.output())[-1])

    def output(self):
        with open(self.out) as f:
            return f.read()

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(WAIT)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc = None

    def osc_send(self, *args):
        subprocess.run(["oscsend", "127.0.0.1", str(self.osc)] + list(args), check=True, timeout=WAIT)


def browser(folder, name, width, height):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                "--no-first-run", "--disable-extensions", "--disable-background-networking",
                "--user-data-dir=" + os.path.join(folder, "profile-" + name),
                "--window-size=%d,%d" % (width, height), "--force-device-scale-factor=1"):
        options.add_argument(arg)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_page_load_timeout(WAIT)
    # A headless window has a least width of its own: the page gets the device's size through
    # the browser's device emulation instead, touch included for the phone.
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < 600})
    return driver


def strip(driver, i):
    return driver.find_element(By.CSS_SELECTOR, '.strip[data-strip="%d"]' % i)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    exe, plugins = sys.argv[1], sys.argv[2]
    signal.signal(signal.SIGALRM, lambda *_: (_ for _ in ()).throw(TimeoutError("browser test took too long")))
    signal.alarm(240)
    folder = tempfile.mkdtemp(prefix="zorweb-browser-")
    os.makedirs(os.path.join(folder, "plugins"))
    for module in ("web.mcsrf", "osc.mcsrf"):
        shutil.copy(os.path.join(plugins, module), os.path.join(folder, "plugins", module))
    pictures = os.environ.get("ZOR_WEB_PICTURES")
    app = App(exe, folder, free_port())
    drivers = []
    try:
        app.start()
        url = "http://127.0.0.1:%d/" % app.port
        try:
            phone = browser(folder, "phone", 412, 860)
        except Exception as error:
            skip("chromium does not start headless here: %s" % str(error).splitlines()[0])
        drivers.append(phone)
        phone.get(url)
        connected = lambda d: d.find_element(By.TAG_NAME, "body").get_attribute("data-connected") == "1"
        wait_for(lambda: connected(phone) and strip(phone, 0).find_element(By.CLASS_NAME, "name").text == "Dialog 1",
                 "the page to connect and show its strips")

        # Play: the host plays, and the page shows it.
        phone.find_element(By.ID, "play").click()
        wait_for(lambda: "PLAY " in app.output(), "the host to play")
        wait_for(lambda: "on" in phone.find_element(By.ID, "play").get_attribute("class"), "the Play lamp")
        wait_for(lambda: phone.find_element(By.ID, "time").text not in ("00:00:00:00", "--:--:--:--"),
                 "the time display to move")

        # Touching a fader does not make it jump; dragging moves it by the drag.
        fader = strip(phone, 0).find_element(By.CLASS_NAME, "fader")
        value = lambda d, i: strip(d, i).find_element(By.CLASS_NAME, "value").text
        assert value(phone, 0) == "0.75", value(phone, 0)
        ActionChains(phone).move_to_element_with_offset(fader, 0, fader.size["height"] // 2 - 5) \
            .click_and_hold().pause(0.2).release().perform()
        time.sleep(0.5)
        assert value(phone, 0) == "0.75", "a touch without a move changed the fader to " + value(phone, 0)
        thumb = strip(phone, 0).find_element(By.CLASS_NAME, "thumb")
        ActionChains(phone).click_and_hold(thumb).move_by_offset(0, 30).pause(0.1).move_by_offset(0, 30) \
            .pause(0.1).release().perform()
        wait_for(lambda: float(value(phone, 0)) < 0.7, "the fader to follow the drag")
        wait_for(lambda: re.search(r"ch 1 Dialog 1 fader 0\.(6|5|4)", app.output()), "the host's fader to follow")

        # A change made in the host elsewhere reaches the page.
        app.osc_send("/strip/fader", "if", "2", "0.25")
        wait_for(lambda: value(phone, 1) == "0.25", "the host's change on the page")
        master = lambda d, cls: d.find_element(By.CSS_SELECTOR, "#master ." + cls)
        assert master(phone, "name").text == "Master", master(phone, "name").text
        app.osc_send("/master/fader", "f", "0.5")
        wait_for(lambda: master(phone, "value").text == "0.50", "the host's master fader on the page")

        # A second browser, a tablet held sideways, with a bank of its own.
        tablet = browser(folder, "tablet", 1280, 800)
        drivers.append(tablet)
        tablet.get(url)
        wait_for(lambda: connected(tablet) and value(tablet, 1) == "0.25", "the tablet's state")
        strip(phone, 2).find_element(By.CLASS_NAME, "mute").click()
        wait_for(lambda: "on" in strip(tablet, 2).find_element(By.CLASS_NAME, "mute").get_attribute("class"),
                 "the phone's mute on the tablet")
        strip(tablet, 3).find_element(By.CLASS_NAME, "solo").click()
        wait_for(lambda: "on" in strip(phone, 3).find_element(By.CLASS_NAME, "solo").get_attribute("class"),
                 "the tablet's solo on the phone")
        master(tablet, "mute").click()
        wait_for(lambda: "on" in master(phone, "mute").get_attribute("class"), "the tablet's master mute on the phone")
        phone.find_element(By.ID, "stripnext").click()
        wait_for(lambda: strip(phone, 0).find_element(By.CLASS_NAME, "name").text == "Dialog 2", "the phone's bank")
        assert strip(tablet, 0).find_element(By.CLASS_NAME, "name").text == "Dialog 1", "the tablet kept its bank"
        phone.find_element(By.ID, "stripprev").click()
        wait_for(lambda: strip(phone, 0).find_element(By.CLASS_NAME, "name").text == "Dialog 1", "the phone's bank back")
        if pictures:
            time.sleep(0.3)
            phone.save_screenshot(os.path.join(pictures, "web-surface-phone.png"))
            tablet.save_screenshot(os.path.join(pictures, "web-surface-tablet.png"))

        # zorrefapp goes away and comes back with a fresh session: the page says so, reconnects
        # and takes the whole state of the new one (its fader and mute as they start).
        app.stop()
        wait_for(lambda: not connected(phone), "the page to see the connection drop")
        app.start()
        # The browser spaces out its attempts at a socket that failed, more so the longer the
        # application took to come back (sanitizer builds start slowly).
        try:
            wait_for(lambda: connected(phone) and connected(tablet), "both pages to reconnect", 3 * WAIT)
        except AssertionError:
            print("page says: %s; zorrefapp said:\n%s" % (phone.find_element(By.ID, "status").text, app.output()))
            raise
        wait_for(lambda: value(phone, 1) == "0.75" and value(tablet, 1) == "0.75", "the whole state again")
        wait_for(lambda: "on" not in strip(tablet, 2).find_element(By.CLASS_NAME, "mute").get_attribute("class"),
                 "the mute of the new session")
        app.stop()
        print("browser test passed")
        return 0
    finally:
        for driver in drivers:
            try:
                driver.quit()
            except Exception:
                pass
        app.stop()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
