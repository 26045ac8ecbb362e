#!/usr/bin/python3
"""The browser build played in headless Chromium, over the DevTools protocol.

The page is served from 127.0.0.1; the test waits for it to report its first frame, plays
level 1 through the page's hooks (the throws and swaps the native simulator's built-in
player made with the same seed, as its journal holds them), checks that the level ends
and that its result is still in the profile after a reload, saves a screenshot and checks
that it is not blank, then checks that a damaged stored profile is moved aside and the game starts
afresh, and that a bad option in the address is said on the page. Then it leaves the title
screen (which gives a fresh one: a page stays open) and goes through the map into level 1,
throwing there by real mouse, touch and key events (the sound starting with the first
click), checks that the canvas fills windows of other sizes and pixel ratios, and that
every level of the game is packed and opens to a throw. With --figures it also measures the download, the time to the
first frame and the frame time of an idle full board.

  tests/web/browser_test.py --page build-web/game/web --native build/riverpop --out DIR
"""
import argparse
import asyncio
import base64
import functools
import gzip
import http.server
import json
import os
import shutil
import socketserver
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

import websockets

SEED = 7
LEVEL = 1


class Failure(Exception):
    pass


def serve(directory):
    """The page on a free port of 127.0.0.1, in a thread; returns the server."""
    handler = functools.partial(QuietHandler, directory=directory)
    server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


class Browser:
    """One headless Chromium with a fresh profile (so IndexedDB starts empty) and one tab."""

    def __init__(self, chromium, size):
        self.profile = tempfile.mkdtemp(prefix="riverpop-chromium-")
        self.proc = subprocess.Popen(
            [chromium, "--headless=new", "--no-sandbox", "--no-first-run",
             "--no-default-browser-check", "--disable-gpu-sandbox", "--mute-audio",
             "--autoplay-policy=user-gesture-required",
             f"--window-size={size[0]},{size[1]}", "--remote-debugging-port=0",
             f"--user-data-dir={self.profile}", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.ws = None
        self.next_id = 0
        self.pending = {}
        self.console = []
        self.reader = None

    async def connect(self):
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + 30
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if self.proc.poll() is not None:
                raise Failure("chromium exited at start")
            if time.monotonic() > deadline:
                raise Failure("chromium did not open its DevTools port")
            await asyncio.sleep(0.1)
        port = open(port_file).read().split()[0]
        targets = await asyncio.to_thread(self._http_json, f"http://127.0.0.1:{port}/json/list")
        page = next(t for t in targets if t["type"] == "page")
        self.ws = await websockets.connect(page["webSocketDebuggerUrl"], max_size=64 << 20)
        self.reader = asyncio.create_task(self._read())
        await self.call("Page.enable")
        await self.call("Runtime.enable")

    @staticmethod
    def _http_json(url):
        import urllib.request
        with urllib.request.urlopen(url, timeout=10) as r:
            return json.load(r)

    async def _read(self):
        async for message in self.ws:
            m = json.loads(message)
            if "id" in m and m["id"] in self.pending:
                self.pending.pop(m["id"]).set_result(m)
            elif m.get("method") == "Runtime.consoleAPICalled":
                text = " ".join(str(a.get("value", a.get("description", "")))
                                for a in m["params"]["args"])
                self.console.append(text)
            elif m.get("method") == "Runtime.exceptionThrown":
                d = m["params"]["exceptionDetails"]
                self.console.append("uncaught: " + d.get("exception", {}).get("description", d.get("text", "")))

    async def call(self, method, **params):
        self.next_id += 1
        future = asyncio.get_running_loop().create_future()
        self.pending[self.next_id] = future
        await self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        reply = await asyncio.wait_for(future, 60)
        if "error" in reply:
            raise Failure(f"{method}: {reply['error']}")
        return reply["result"]

    async def eval(self, expression):
        r = await self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                            awaitPromise=True)
        if "exceptionDetails" in r:
            raise Failure(f"in the page: {expression}: {r['exceptionDetails'].get('text')} "
                          f"{r['exceptionDetails'].get('exception', {}).get('description', '')}")
        return r["result"].get("value")

    async def close(self):
        if self.reader:
            self.reader.cancel()
        if self.ws:
            await self.ws.close()
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        shutil.rmtree(self.profile, ignore_errors=True)


async def wait_for(browser, expression, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = await browser.eval(expression)
        if value:
            return value
        await asyncio.sleep(0.1)
    tail = "\n  ".join(browser.console[-15:])
    raise Failure(f"timed out after {seconds} s waiting for {what}; the page's last lines:\n  {tail}")


async def open_page(browser, url, seconds=180):
    """Loads the page and waits for its first frame; returns ms from navigation to it."""
    await browser.call("Page.navigate", url=url)
    await wait_for(browser, "window.riverpopReady === true", seconds, "the page's first frame")
    return await browser.eval("riverpopFrames.first")


async def state(browser):
    return json.loads(await browser.eval("Module.ccall('riverpop_query', 'string', ['string'], ['state'])"))


async def profile(browser):
    return json.loads(await browser.eval("Module.ccall('riverpop_query', 'string', ['string'], ['profile'])"))


async def shot(browser, text):
    r = await browser.eval(f"Module.ccall('riverpop_shot', 'number', ['string'], [{json.dumps(text)}])")
    if r != 0:
        raise Failure(f"the page refused the shot {text!r}")


async def click(browser, path):
    return await browser.eval(f"Module.ccall('riverpop_click', 'number', ['string'], [{json.dumps(path)}])") == 0


async def saved(browser):
    """Waits until the last save has reached IndexedDB."""
    await asyncio.sleep(0.3)
    await wait_for(browser, "!Module.riverpopSaving()", 30, "the profile to be stored")


def native_aims(native, level, seed):
    """The throws and swaps the built-in player makes natively for this level and seed, as
    its journal holds them, and the native result."""
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    with tempfile.TemporaryDirectory(prefix="riverpop-web-journal-") as scratch:
        journal = os.path.join(scratch, "journal.txt")
        out = subprocess.run([native, "sim", "--level", str(level), "--seed", str(seed),
                              "--autoplay", "--journal", journal],
                             capture_output=True, text=True, env=env, check=True,
                             timeout=120).stdout
        steps = []
        for line in open(journal):
            words = line.split()
            # "--at F" says when the step came in; the page gives each at the gate instead.
            if len(words) >= 2 and words[0] == "--at":
                words = words[2:]
            if words[:1] == ["--shot"]:
                steps.append(words[1])
            elif words[:1] == ["--swap"]:
                steps.append("swap")
    return steps, json.loads(out)


def png_pixels(data):
    """Width, height and rows of RGBA bytes of an 8-bit RGB or RGBA PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failure("the screenshot is not a PNG")
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            w, h, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise Failure(f"unexpected screenshot format (depth {depth}, colour {colour})")
            bpp = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return w, h, bpp, rows


def check_not_blank(data):
    """A picture, not one colour: many colours and no colour covering nearly all of it."""
    w, h, bpp, rows = png_pixels(data)
    counts = {}
    for y in range(0, h, 4):
        row = rows[y]
        for x in range(0, w, 4):
            key = row[x * bpp:x * bpp + 3]
            counts[key] = counts.get(key, 0) + 1
    total = sum(counts.values())
    top = max(counts.values())
    if len(counts) < 50 or top > 0.8 * total:
        raise Failure(f"the screenshot looks blank: {len(counts)} colours, the commonest on "
                      f"{100 * top / total:.0f}% of it")
    return len(counts)


async def play_level(browser, aims):
    """Plays the open level through the hooks until its end screen; returns the last state."""
    given_fallback = 0
    queued = False
    deadline = time.monotonic() + 300
    while time.monotonic() < deadline:
        s = await state(browser)
        popups = s["popups"]
        if "MenuComplete" in popups or "MenuGameOver" in popups:
            return s
        if "PreTutorial" in popups:
            await click(browser, "PreTutorial/Close")
        elif "Tutorial" in popups:
            await click(browser, "Tutorial/Close")
        elif "MenuPreGameOver" in popups:
            await click(browser, "MenuPreGameOver/GiveUp")
        elif s.get("state") == "Playing" and s.get("gate_open"):
            if not queued:
                for a in aims:
                    await shot(browser, a)
                queued = True
            elif s["shots_queued"] == 0:
                # The same throws can end otherwise in the browser's floating point: throw
                # on until the moves run out, so the level ends either way.
                await shot(browser, "0,3")
                given_fallback += 1
        await asyncio.sleep(0.1)
    raise Failure(f"level {LEVEL} did not end within 300 s; last state {s}")


async def css_point(browser, what):
    """Where a button ("Popup/Button") or a world point ("X,Y") is, in the page's CSS pixels,
    once it stays put (a popup that appears grows its buttons into place)."""
    last, deadline = None, time.monotonic() + 10
    while True:
        point = await css_point_now(browser, what)
        if point == last or time.monotonic() > deadline:
            return point
        last = point
        await asyncio.sleep(0.2)


async def css_point_now(browser, what):
    point = await browser.eval(f"""(function () {{
        var p = JSON.parse(Module.ccall('riverpop_query', 'string', ['string'],
                                        [{json.dumps('where ' + what)}]));
        if (p.x === undefined) return null;
        // The logical screen sits in the canvas's pixels as the game letterboxes it.
        var c = Module.canvas, dw = c.width, dh = c.height;
        var k = Math.min(dw / p.screen_w, dh / p.screen_h);
        var x = (dw - p.screen_w * k) / 2 + p.x * k, y = (dh - p.screen_h * k) / 2 + p.y * k;
        var r = c.getBoundingClientRect();
        return [r.left + x * r.width / dw, r.top + y * r.height / dh];
    }})()""")
    if not point:
        raise Failure(f"the page shows no {what!r}; state {await state(browser)}")
    return point


async def mouse_click(browser, what):
    x, y = await css_point(browser, what)
    await browser.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
    await browser.call("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y,
                       button="left", buttons=1, clickCount=1)
    await asyncio.sleep(0.05)
    await browser.call("Input.dispatchMouseEvent", type="mouseReleased", x=x, y=y,
                       button="left", buttons=0, clickCount=1)


async def touch_tap(browser, what):
    x, y = await css_point(browser, what)
    await browser.call("Input.dispatchTouchEvent", type="touchStart",
                       touchPoints=[{"x": x, "y": y, "id": 1}])
    await asyncio.sleep(0.05)
    await browser.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])


# code: the DOM key, the text it types, its virtual key number
KEYS = {"Space": (" ", " ", 32), "Enter": ("Enter", "\r", 13), "Escape": ("Escape", "", 27)}


async def press_key(browser, code):
    key, text, number = KEYS[code]
    await browser.call("Input.dispatchKeyEvent", type="keyDown" if text else "rawKeyDown",
                       code=code, key=key, text=text, windowsVirtualKeyCode=number,
                       nativeVirtualKeyCode=number)
    await asyncio.sleep(0.05)
    await browser.call("Input.dispatchKeyEvent", type="keyUp", code=code, key=key,
                       windowsVirtualKeyCode=number, nativeVirtualKeyCode=number)


async def audio_state(browser):
    return await browser.eval("Module.SDL2 && Module.SDL2.audioContext ? "
                              "Module.SDL2.audioContext.state : 'no audio'")


async def until_state(browser, test, seconds, what):
    deadline = time.monotonic() + seconds
    s = None
    while time.monotonic() < deadline:
        s = await state(browser)
        if test(s):
            return s
        await asyncio.sleep(0.1)
    raise Failure(f"timed out after {seconds} s waiting for {what}; last state {s}")


async def play_by_hand(browser, base):
    """The title screen, the map and level 1 played with real mouse, touch and key events
    (the page's own event handling, not the hooks); the sound starts with the first click."""
    await open_page(browser, f"{base}?seed={SEED}")
    await until_state(browser, lambda s: s["scene"] == "menu", 20, "the title screen")
    before = await audio_state(browser)
    if before not in ("suspended", "running"):
        raise Failure(f"the page opened no sound device: {before!r}")
    # Headless Chromium lets sound start without a gesture; a browser for people holds it
    # back until one. Held back here too, so the first click has to start it.
    await browser.eval("Module.SDL2.audioContext.suspend()")
    # Leaving cannot close a page: it gives a fresh title screen instead.
    await press_key(browser, "Escape")
    await until_state(browser, lambda s: "QuitGame" in s["popups"], 20,
                      "the question before leaving after Escape")
    await mouse_click(browser, "QuitGame/Leave")
    left = await until_state(browser, lambda s: s["scene"] == "menu" and not s["popups"], 20,
                             "the title screen after Leave")
    await asyncio.sleep(0.5)
    if (await state(browser))["frames"] <= left["frames"]:
        raise Failure("the page stopped after Leave")
    print("browser test: Escape and Leave gave a fresh title screen; the page runs on")
    await mouse_click(browser, "PlayMain/Play")
    await until_state(browser, lambda s: s["scene"] == "map", 20, "the map after a click on Play")
    await wait_for(browser, "Module.SDL2.audioContext.state === 'running'", 10,
                   "the sound to start after the first click")
    print("browser test: a click on Play opened the map, and the sound started with it")
    await touch_tap(browser, "level1")
    await until_state(browser, lambda s: "MenuPlay" in s["popups"], 20,
                      "the level's start menu after a touch on level 1")
    await mouse_click(browser, "MenuPlay/Play")
    await until_state(browser, lambda s: s["scene"] == "game", 20, "level 1 after Play")
    print("browser test: a touch on level 1 and a click on its Play opened the level")

    async def ready_to_throw():
        # The goal picture and the tips close with Enter, as on the desktop.
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            s = await state(browser)
            if s.get("state") == "Playing" and s.get("gate_open"):
                return s
            if "PreTutorial" in s["popups"] or "Tutorial" in s["popups"]:
                await press_key(browser, "Enter")
                await asyncio.sleep(0.5)
            await asyncio.sleep(0.1)
        raise Failure(f"level 1 never waited for a throw; last state {s}")

    throws = (("the Space key", lambda: press_key(browser, "Space")),
              ("a click", lambda: mouse_click(browser, "0,3")),
              ("a touch", lambda: touch_tap(browser, "0,3")))
    for how, throw in throws:
        s = await ready_to_throw()
        moves = s["moves_left"]
        await throw()
        after = await until_state(browser, lambda t: t["moves_left"] != moves, 10,
                                  f"a throw by {how}")
        if after["moves_left"] != moves - 1:
            raise Failure(f"{how} made {moves - after['moves_left']} throws instead of one")
    print("browser test: the Space key, a click and a touch each threw one bubble")


async def every_level(browser, base, count):
    """Each packed level opens in the page and waits for a throw."""
    for n in range(1, count + 1):
        await open_page(browser, f"{base}?level={n}&seed={SEED}")
        deadline = time.monotonic() + 30
        while True:
            s = await state(browser)
            if s.get("level") == n and s.get("state") == "Playing" and s.get("gate_open"):
                break
            for p in ("PreTutorial", "Tutorial"):
                if p in s["popups"]:
                    await click(browser, f"{p}/Close")
            if time.monotonic() > deadline:
                raise Failure(f"level {n} did not come to a throw in the page; last state {s}")
            await asyncio.sleep(0.1)
    print(f"browser test: each of the {count} levels opened and waited for a throw")


def level_result(p):
    keys = ("Score1", "Level.001.StarsCount", "Lifes", "OpenLevel")
    return {k: p.get(k) for k in keys}


async def run(args):
    server = serve(args.page)
    base = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    browser = Browser(args.chromium, (540, 960))
    figures = {}
    try:
        await browser.connect()
        aims, native = native_aims(args.native, LEVEL, SEED)
        print(f"browser test: native play of level {LEVEL}, seed {SEED}: {native['state']}, "
              f"score {native['score']}, throws and swaps {aims}")

        first = await open_page(browser, f"{base}?level={LEVEL}&seed={SEED}")
        figures["first_frame_ms"] = round(first)
        print(f"browser test: page ready, first frame {first:.0f} ms after navigation")
        end = await play_level(browser, aims)
        won = "MenuComplete" in end["popups"]
        print(f"browser test: level {LEVEL} ended: {end['state']}, score {end['score']}, "
              f"stars {end['stars']}, {end['shots_given']} throws")
        if won and end["score"] != native["score"]:
            print(f"browser test: note: the native play scored {native['score']}")
        shot_png = base64.b64decode((await browser.call("Page.captureScreenshot", format="png"))["data"])
        os.makedirs(args.out, exist_ok=True)
        shot_path = os.path.join(args.out, "web-level1-end.png")
        with open(shot_path, "wb") as f:
            f.write(shot_png)
        colours = check_not_blank(shot_png)
        print(f"browser test: screenshot {shot_path} ({colours} colours in a sample)")

        await saved(browser)
        before = level_result(await profile(browser))
        if won and not before["Score1"]:
            raise Failure(f"the win is not in the profile: {before}")
        if not won and before["Lifes"] is None:
            raise Failure(f"the lost life is not in the profile: {before}")

        await open_page(browser, f"{base}?seed={SEED}")
        after = level_result(await profile(browser))
        if after != before:
            raise Failure(f"the profile changed over a reload: before {before}, after {after}")
        print(f"browser test: after a reload the profile still holds {after}")

        # A damaged store: moved aside, the game starts afresh (as on the desktop).
        await browser.eval("""(function () {
            Module.FS.writeFile('/profile/profile.sqlite', 'this is not a profile store');
            try { Module.FS.unlink('/profile/profile.sqlite-wal'); } catch (e) {}
            Module.riverpopPersist(); })()""")
        await saved(browser)
        browser.console.clear()
        await open_page(browser, f"{base}?seed={SEED}")
        fresh = level_result(await profile(browser))
        files = await browser.eval("Module.FS.readdir('/profile')")
        aside = [f for f in files if f.startswith("profile.sqlite") and f not in
                 ("profile.sqlite", "profile.sqlite-wal", "profile.sqlite-journal")]
        said = [line for line in browser.console if "damaged" in line]
        if fresh["Score1"] or not aside or not said:
            raise Failure(f"a damaged store was not handled: profile {fresh}, files {files}, "
                          f"messages {browser.console[-5:]}")
        print(f"browser test: a damaged store was moved aside ({aside[0]}): {said[0]}")

        # A bad option in the address: the page says so instead of loading for ever.
        await browser.call("Page.navigate", url=f"{base}?level=abc")
        said = await wait_for(browser, "document.title === 'Riverpop (stopped)' && "
                              "document.getElementById('status').textContent", 60,
                              "the page to say why it cannot start")
        if "'abc' is not a whole number" not in said:
            raise Failure(f"a bad ?level= gave the message {said!r}")
        print(f"browser test: ?level=abc: the page says {said!r}")

        await play_by_hand(browser, base)

        # Any window size, HiDPI: the canvas takes the whole window in device pixels.
        for w, h, ratio in ((700, 500, 2), (390, 844, 3)):
            await browser.call("Emulation.setDeviceMetricsOverride", width=w, height=h,
                               deviceScaleFactor=ratio, mobile=False)
            want = [w * ratio, h * ratio]
            size = await wait_for(
                browser, f"(function(){{var c=Module.canvas;return c.width=={want[0]}&&"
                f"c.height=={want[1]}&&[c.width,c.height];}})()", 20,
                f"a canvas of {want[0]}x{want[1]} pixels for a {w}x{h} window at {ratio}x")
            await asyncio.sleep(0.5)
            png = base64.b64decode((await browser.call("Page.captureScreenshot", format="png"))["data"])
            path = os.path.join(args.out, f"web-{w}x{h}@{ratio}x.png")
            with open(path, "wb") as f:
                f.write(png)
            check_not_blank(png)
            print(f"browser test: a {w}x{h} window at {ratio}x: canvas {size[0]}x{size[1]}, {path}")
        await browser.call("Emulation.clearDeviceMetricsOverride")

        packed = [f for f in await browser.eval("Module.FS.readdir('/assets/Levels')")
                  if f.endswith(".txt")]
        shipped = [f for f in os.listdir(args.levels) if f.endswith(".txt")]
        if sorted(packed) != sorted(shipped):
            raise Failure(f"the page packs levels {sorted(packed)}, the game has {sorted(shipped)}")
        started = time.monotonic()
        await every_level(browser, base, len(shipped))
        figures["every_level_s"] = round(time.monotonic() - started)

        if args.figures:
            figures.update(await measure(browser, base, args.page))
            with open(args.figures, "w") as f:
                json.dump(figures, f, indent=1)
            print(f"browser test: figures {json.dumps(figures)}")
    finally:
        await browser.close()
        server.shutdown()


async def measure(browser, base, page):
    out = {}
    for name in ("index.wasm", "index.data", "index.js", "index.html"):
        data = open(os.path.join(page, name), "rb").read()
        out[name] = {"bytes": len(data), "gzip": len(gzip.compress(data, 9))}
    # Time to the first frame, the median of three fresh loads (the cache is off).
    await browser.call("Network.enable")
    await browser.call("Network.setCacheDisabled", cacheDisabled=True)
    firsts, runtimes = [], []
    for _ in range(3):
        firsts.append(await open_page(browser, f"{base}?seed={SEED}"))
        runtimes.append(await browser.eval("riverpopFrames.runtime"))
    out["first_frame_ms_median_of_3"] = round(statistics.median(firsts))
    # Of which loading and compiling, before main() starts.
    out["runtime_ready_ms_median_of_3"] = round(statistics.median(runtimes))
    # An idle full board (770 bubbles): the frame callback's own time, over five seconds.
    await open_page(browser, f"{base}?levels=/bench/full&level=1&seed={SEED}")
    await wait_for(browser, "(function(){var s=JSON.parse(Module.ccall('riverpop_query','string',"
                   "['string'],['state']));['PreTutorial','Tutorial'].forEach(function(p){"
                   "if(s.popups.indexOf(p)>=0)Module.ccall('riverpop_click','number',['string'],"
                   "[p+'/Close']);});"
                   "return s.gate_open;})()", 120, "the full board to be idle")
    await asyncio.sleep(1)
    await browser.eval("riverpopFrames.times.length = 0")
    await asyncio.sleep(5)
    times = await browser.eval("riverpopFrames.times.slice()")
    times.sort()
    out["idle_full_board_frame_ms"] = {
        "frames": len(times), "median": round(statistics.median(times), 3),
        "p90": round(times[int(len(times) * 0.9)], 3)}
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--page", required=True, help="the folder with index.html")
    ap.add_argument("--native", required=True, help="a native riverpop for the throws")
    ap.add_argument("--out", required=True, help="where the screenshot goes")
    ap.add_argument("--levels", default=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                     "..", "..", "assets", "Levels"),
                    help="the game's level files, which the page must pack")
    ap.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    ap.add_argument("--figures", metavar="FILE",
                    help="measure too, and write the figures here as JSON")
    args = ap.parse_args()
    started = time.monotonic()
    try:
        asyncio.run(run(args))
    except Failure as e:
        print(f"browser test: FAILED: {e}", file=sys.stderr)
        print("web: 0 passed, 1 failed")
        return 1
    print(f"browser test: passed in {time.monotonic() - started:.0f} s")
    print("web: 1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
